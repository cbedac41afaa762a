// Jobs and host traffic of the element base: job requests and records, host telegrams, text
// and run commands, controller points and timers.
#include "elements/GLElement.h"

#include "platform/Safeguards.h"

int CGLElement::GetProcessPriority()
{
    return 0;
}

int CGLElement::IsInstructionProcess()
{
    return 0;
}

// The name is not looked at, so a 0 does not tell whether such a job exists.
int CGLElement::CancelJobByName(const std::string& /*strName*/)
{
    return 0;
}

int CGLElement::HasPendingWork()
{
    return 0;
}

float CGLElement::GetPickTime()
{
    // A fixed zero: SetPickTime below discards its argument, so setting 5.0 and reading back gives
    // 0. The deliver time behaves the same way.
    return 0.0f;
}

float CGLElement::GetDeliverTime()
{
    return 0.0f;
}

void CGLElement::SetPickTime(float /*fTime*/)
{
}

void CGLElement::SetDeliverTime(float /*fTime*/)
{
}

void CGLElement::SetPickupSimulationTime(float /*fTime*/)
{
}

int CGLElement::RestartProgram()
{
    return 0;
}

int CGLElement::RestartProgram2()
{
    return 0;
}

// The requester gets no answer or callback from the base, so a caller must not wait for one on the
// strength of this call.
void CGLElement::RequestNextJob(CGLElement* /*pRequester*/)
{
}

void CGLElement::ReportReturnHome(CGLElement* /*pRequester*/)
{
}

void CGLElement::RequestJobRecord(const std::string& /*strText1*/, const std::string& /*strText2*/)
{
}

void CGLElement::RequestJob(CGLElement* /*pRequester*/)
{
}

// Despite the "Get" in its name it returns nothing, and both arguments are const, so no file name
// can come back through them.
void CGLElement::GetDataFileName(const std::string& /*strText1*/, const std::string& /*strText2*/)
{
}

// No file is opened and the names are not read; 0 comes back even for an empty list.
int CGLElement::ReadDataFile(int /*nCount*/, const std::vector<std::string>& /*names*/)
{
    return 0;
}

void CGLElement::OnJobText(const std::string& /*strText1*/, const std::string& /*strText2*/)
{
}

// Neither the key nor the load pointer is kept, so the load stays entirely the caller's concern
// after the 0.
int CGLElement::StoreJob(const std::string& /*strKey*/, CGLElement* /*pLoad*/)
{
    return 0;
}

// The path is ignored and no library is loaded, so there is nothing to unload later.
int CGLElement::LoadDll(const std::string& /*strPath*/)
{
    return 0;
}

void CGLElement::LoadRunData()
{
}

int CGLElement::SetupController()
{
    // One, where the neighbouring LoadDll answers 0: an override that copies the usual zero
    // default would change the answer callers get.
    return 1;
}

void CGLElement::OnAccessDatabaseCommand()
{
}

void CGLElement::OnSelectedElementCommand()
{
}

const std::string& CGLElement::GetJobRequestGroup()
{
    // The method returns a reference, so the string must outlive the call; a temporary would leave
    // the caller with a dangling reference. The static is built on the first call and shared by
    // all elements that use this default, which is why it is const.
    static const std::string s_strNone;
    return s_strNone;
}

void CGLElement::OnAddPalletCommand()
{
}

void CGLElement::OnDeletePalletCommand()
{
}

void CGLElement::OnCraneCycle()
{
}

int CGLElement::ProcessTextRecord(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

// The texts, both values and the tail are left unread, and no reply is sent from here. The 0 is
// the whole result, and the second form below behaves alike with one value fewer.
int CGLElement::HandleHostTelegram(const std::vector<std::string>& /*texts*/, int /*nValue1*/,
                                   int /*nValue2*/, const std::string& /*strTail*/)
{
    return 0;
}

int CGLElement::HandleHostTelegram2(const std::vector<std::string>& /*texts*/, int /*nValue*/,
                                    const std::string& /*strTail*/)
{
    return 0;
}

// Nothing goes out on a socket; a caller that needs the message delivered has to look at the
// returned 0.
int CGLElement::SendSocketMessage(const std::vector<std::string>& /*texts*/, int /*nValue1*/,
                                  int /*nValue2*/, const std::string& /*strTail*/)
{
    return 0;
}

int CGLElement::SendSocketMessage2(const std::vector<std::string>& /*texts*/, int /*nValue*/,
                                   const std::string& /*strTail*/)
{
    return 0;
}

int CGLElement::ReceiveTextJob(const std::string& /*strText1*/, const std::string& /*strText2*/,
                               const std::string& /*strText3*/, const std::string& /*strText4*/)
{
    return 0;
}

// This query and those that follow take their texts by const reference and return a plain number,
// so an override has to deliver any details by another way than the arguments. The base looks
// nothing up and answers 0 for any worker, pallet or mode, empty texts included.
int CGLElement::OnQueryEntryLocation(const std::string& /*strWorker*/,
                                     const std::string& /*strPallet*/,
                                     const std::string& /*strMode*/)
{
    return 0;
}

int CGLElement::OnQueryPickingInfo(const std::string& /*strWorker*/)
{
    return 0;
}

int CGLElement::OnQueryPalletPickingInfo(const std::string& /*strWorker*/,
                                         const std::string& /*strPallet*/)
{
    return 0;
}

int CGLElement::OnQueryPickingInfo3(const std::string& /*strWorker*/,
                                    const std::string& /*strPickingListNo*/)
{
    return 0;
}

int CGLElement::OnQueryPickingInfo2(const std::string& /*strWorker*/,
                                    const std::string& /*strLabelNo*/)
{
    return 0;
}

int CGLElement::OnQueryPalletPickingInfo2(const std::string& /*strWorker*/,
                                          const std::string& /*strPallet*/)
{
    return 0;
}

int CGLElement::OnQueryShippingLocation(const std::string& /*strWorker*/)
{
    return 0;
}

int CGLElement::OnQueryReentryLocation(const std::string& /*strWorker*/,
                                       const std::string& /*strPallet*/,
                                       const std::string& /*strMode*/)
{
    return 0;
}

int CGLElement::OnQueryLabelInfo(const std::string& /*strWorker*/, const std::string& /*strHomeNo*/,
                                 const std::string& /*strProductInfo*/, int /*nShippingCount*/)
{
    return 0;
}

int CGLElement::OnQueryDeliveryInfo(const std::string& /*strWorker*/,
                                    const std::string& /*strPallet*/)
{
    return 0;
}

int CGLElement::OnQueryNextDeliveryInfo(const std::string& /*strWorker*/)
{
    return 0;
}

// The object is neither stored nor deleted here, so its ownership does not change with the call.
int CGLElement::OnReportDeliverComplete(const std::string& /*strWorker*/, CObject* /*pInfo*/)
{
    return 0;
}

// As with the delivery report, the results object is left alone, and a null pointer does no harm
// because it is never dereferenced.
int CGLElement::OnReportRealPicking(const std::string& /*strWorker*/, CObject* /*pResults*/)
{
    return 0;
}

int CGLElement::OnReportJobEnd(const std::string& /*strWorker*/)
{
    return 0;
}

int CGLElement::OnReportEntryComplete(const std::string& /*strWorker*/,
                                      const std::string& /*strLocation*/)
{
    return 0;
}

int CGLElement::OnReportReentryComplete(const std::string& /*strWorker*/,
                                        const std::string& /*strLocation*/)
{
    return 0;
}

int CGLElement::OnReportPickingComplete(const std::string& /*strWorker*/)
{
    return 0;
}

int CGLElement::OnReportPickingComplete2(const std::string& /*strWorker*/)
{
    return 0;
}

int CGLElement::OnReportPickingComplete3(const std::string& /*strWorker*/)
{
    return 0;
}

// The product list comes by non-const reference, so an override could change it; the base leaves
// its entries and their order as they were.
int CGLElement::OnReportPalletProductsLink(const std::string& /*strWorker*/,
                                           const std::string& /*strPallet*/,
                                           const std::string& /*strText2*/, CObList& /*products*/)
{
    return 0;
}

int CGLElement::OnReportRealEntry(const std::string& /*strWorker*/,
                                  const std::string& /*strLocation*/, CObList& /*products*/)
{
    return 0;
}

// The results object is not filled in. After the 0 it holds what it held before, so old contents
// must not be taken for an answer.
int CGLElement::OnRequestLabelInfo(const std::string& /*strWorker*/, CObject* /*pResults*/)
{
    return 0;
}

int CGLElement::OnReportTantou(const std::string& /*strWorker*/, const std::string& /*strEmployee*/,
                               const std::string& /*strJobArea*/, const std::string& /*strJobType*/,
                               const std::string& /*strJobProcess*/)
{
    return 0;
}

void CGLElement::RequestBerthAction(int /*nAction*/)
{
}

int CGLElement::GetBerthState()
{
    // Minus one, not zero, which leaves 0 free as a real state for a class that has a berth.
    // RequestBerthAction above is empty and does not alter it.
    return -1;
}

std::string CGLElement::GetShiwakeCode()
{
    // Returned by value, so an empty temporary is fine here, unlike in GetJobRequestGroup, which
    // returns a reference.
    return {};
}

// The code is not remembered: GetShiwakeCode stays empty whatever was set.
void CGLElement::SetShiwakeCode(const std::string& /*strCode*/)
{
}

// The numbered text commands share one contract in the base: the texts are not parsed or checked
// for count, no state changes, and 0 is returned. An override that indexes into the list must
// check its size itself.
int CGLElement::TextCommand1(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand2(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand3(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand4(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand5(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand6(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand7(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand8(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand9(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand10(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand11(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::TextCommand12(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

// No variable is assigned, and the texts are not checked for form or number.
int CGLElement::SetVariables(const std::vector<std::string>& /*texts*/)
{
    return 0;
}

int CGLElement::RunCommand1()
{
    return 0;
}

int CGLElement::RunCommand2()
{
    return 0;
}

int CGLElement::RunCommand3()
{
    return 0;
}

int CGLElement::RunCommand4()
{
    return 0;
}

// The 0 matches RunCommand1 to RunCommand4 above, which do nothing and answer 0 too. A class that
// overrides one of them should look at this answer as well, so that the two agree.
int CGLElement::CanRunCommands()
{
    return 0;
}

// The vector is not cleared: entries from an earlier call stay in it, so a caller that reuses one
// has to empty it first.
void CGLElement::GetRecorderTarget(std::vector<std::string>& /*out*/)
{
}

// The list is left as passed in; the 0, not the size of the list, is the base's answer.
int CGLElement::GetPLCPoints(std::vector<std::string>& /*points*/)
{
    return 0;
}

int CGLElement::WritePLCPoint(const std::string& /*strPoint*/, int /*nValue*/)
{
    return 0;
}

int CGLElement::ReadPLCPoint(int /*nId*/, int /*nLevel*/)
{
    // Minus one keeps "no such point" apart from a point whose value is 0. It counts as true in a
    // plain condition, so compare it with a number.
    return -1;
}

int CGLElement::GetPLCSignalBit(int /*nId*/)
{
    // Minus one again, since 0 could be a genuine answer; it must be tested for before it is used
    // as a shift count or an index.
    return -1;
}

// The timer is not restarted and the gained time is dropped, so a class that needs a repeating
// timer has to start it again itself.
void CGLElement::OnTimerExpired(int /*nTimerId*/, double /*dGained*/)
{
}

int CGLElement::OnBatchStarted(const std::string& /*strPath*/)
{
    return 0;
}
