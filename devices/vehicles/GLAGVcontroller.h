#pragma once

#include "elements/GLElement.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class CGLCar;
class CMessage;

// Hands transport work to cars. A load that an input section linked as ControlConnect1 takes
// becomes a job; each sub-step the dispatcher picks the job's destination (a ControlConnect2
// element, or the least-loaded member of a destination group) and queues a call on the input
// section's car track, or sends the nearest of its own ControlConnect3 cars. The job follows
// the load: picked up, arrived at the destination, removed when the load leaves it.
class CGLAGVcontroller : public CGLElement
{
    DECLARE_SERIAL(CGLAGVcontroller)
public:
    CGLAGVcontroller();
    CGLAGVcontroller(float x, float z, float y, const std::string& strName, int nNumber,
                     CElementDocServices* pDocument);
    ~CGLAGVcontroller() override;

    // ---- Notices of the stations, to every dispatcher linked to them ----
    static void CreateJobsForWork(CGLElement* pSection, CGLElement* pLoad);
    static void RemoveJobsForLoad(CGLElement* pSection, CGLElement* pLoad);
    static void NotifyAGVWorkArrived(CGLElement* pElement, CGLElement* pLoad);
    static void NotifyAGVWorkLeft(CGLElement* pElement, CGLElement* pLoad);

    // ---- Questions of the tracks and cars ----
    bool AcceptsCarFor(CGLElement* pLoad);
    bool NoteLoadPickedUp(CGLElement* pLoad);
    CGLCar* FindJobToTakeOver(CGLCar* pAsking);
    int GetAssignMode() const { return m_nAssignMode; }
    void SetAssignMode(int n) { m_nAssignMode = n; }
    int GetJobOrderMode() const { return m_nJobOrderMode; }
    void SetJobOrderMode(int n) { m_nJobOrderMode = n; }
    int GetDestinationMode() const { return m_nDestinationMode; }
    void SetDestinationMode(int n) { m_nDestinationMode = n; }
    int GetMaxJobsPerDestination() const { return m_nMaxJobsPerDestination; }
    void SetMaxJobsPerDestination(int n) { m_nMaxJobsPerDestination = n; }

    // ---- Jobs ----
    void CreateJob(CGLElement* pSection, CGLElement* pLoad);
    void DropJobsForLoad(CGLElement* pLoad);
    void MoveJobToArrived(CGLElement* pElement, CGLElement* pLoad);
    void RemoveJobForWork(CGLElement* pElement, CGLElement* pLoad);
    // The jobs bound for the destination that are assigned, picked up or arrived.
    int CountOpenJobs(const CGLElement* pDestination);
    // The ControlConnect1 target of that name, else the ControlConnect2 target, else null.
    CGLElement* FindLinkedElement(const std::string& strName);
    CGLElement* GetControlConnectText(const std::string& strName) override
    {
        return FindLinkedElement(strName);
    }
    CGLElement* ChooseGroupMember(const std::string& strGroup);
    // The nearest available ControlConnect3 car of the input section's JobRequestGroup.
    CGLCar* ChooseCar(CGLElement* pInput);
    const std::vector<CMessage*>& GetNewJobs() const { return m_listNewJobs; }
    const std::vector<CMessage*>& GetAssignedJobs() const { return m_listAssignedJobs; }
    const std::vector<CMessage*>& GetPickedUpJobs() const { return m_listPickedUpJobs; }
    const std::vector<CMessage*>& GetArrivedJobs() const { return m_listArrivedJobs; }

    // ---- Element operations ----
    void Serialize(CArchive& ar) override;
    void Draw(CQoremuView* pView) const override;
    void InitializeElement() override;
    int ResetForRun() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    void ShowContextMenu() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    CGLElement* Create() override;

private:
    // A destination group's members in link order and the member chosen last, found when a
    // job for the group is made and again once the dispatcher's links have changed since
    // (nLinks), so that choosing a member in the step compares no names.
    struct SGroup
    {
        CElementList members;
        CGLElement* pLast = nullptr;
        std::uint32_t nLinks = ~0u;
    };
    // The cars that may serve an input section (of its JobRequestGroup), found when a job
    // from it is made and again once the dispatcher's links have changed since (nLinks).
    struct SInputCars
    {
        std::vector<CGLCar*> cars;
        std::uint32_t nLinks = ~0u;
    };
    // The elements a job names, found once: its input section, its group and (once known)
    // its destination. Names are unique in a model, so comparing these equals comparing the
    // names, without a text compare in every sub-step.
    struct SJobPlaces
    {
        CGLElement* pInput = nullptr;
        CGLElement* pDestination = nullptr;
        SGroup* pGroup = nullptr;
        SInputCars* pCars = nullptr;
        // The dispatcher's link changes when its destination was last looked for: looked for
        // again only once its links have changed since.
        std::uint32_t nLinksTried = ~0u;
        // The same for its input section: one unlinked while the job waits holds the job.
        std::uint32_t nInputLinksTried = ~0u;
    };
    SJobPlaces& PlacesOf(const CMessage* pJob);
    void ForgetJob(const CMessage* pJob) { m_mapPlaces.erase(pJob); }
    // The group of that name with its members gathered again from the links.
    SGroup* RefreshGroup(const std::string& strGroup);
    SInputCars* RefreshInputCars(CGLElement* pInput);
    CGLElement* ChooseMember(SGroup& group);
    // Starts the job when its destination, input section and (assigning cars) a car are there.
    bool StartJob(CMessage* pJob);
    CGLElement* ResolveDestination(CMessage* pJob);
    // Once the dispatcher's links have changed (an undo gives them back), a started job whose
    // destination was deleted looks for it again by the name it holds (it counts for that
    // destination again and follows its load there). Nothing is looked up otherwise.
    void FindGoneDestinations();
    void CollectGroupMembers(const std::string& strGroup, CElementList& members);
    // Writes the members chosen last and the jobs' chosen destinations back as names.
    void StoreChosenNames();
    void DeleteAllJobs();
    void UpdateLitMark(); // lit while new, assigned or picked-up jobs are open

    int m_nMaxJobsPerDestination = 1;
    std::vector<CMessage*> m_listNewJobs; // owned job records, in every list
    std::vector<CMessage*> m_listAssignedJobs;
    std::vector<CMessage*> m_listPickedUpJobs;
    std::vector<CMessage*> m_listArrivedJobs;
    int m_nJobOrderMode = 0;
    int m_nDestinationMode = 0;
    int m_nAssignMode = 0;
    std::map<std::string, std::string> m_mapLastChosen;
    bool m_bDestinationGone = false;    // a job's destination was deleted since it was found
    std::uint32_t m_nLinksLookedUp = 0; // the link changes when the gone were last looked for
    std::unordered_map<const CMessage*, SJobPlaces> m_mapPlaces; // looked up by job only
    std::unordered_map<std::string, SGroup> m_mapGroups;         // nodes stay where they are
    std::unordered_map<const CGLElement*, SInputCars> m_mapInputCars;
};

// The first dispatcher that holds the element as its ControlConnect{n} target (a car is the
// target of ControlConnect3, an input section of ControlConnect1), or null.
CGLAGVcontroller* FindLinkedDispatcher(const CGLElement* pElement, int n);
