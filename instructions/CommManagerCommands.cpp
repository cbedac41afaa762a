// The worker's side of the exchange with a communication manager: queries note the variables
// that take the answer and make the worker wait for it; reports hand finished work over and make
// it wait too. Both reach the named element through its own query and report operations, which a
// plain element answers with nothing.
#include "data/LabelRecords.h"
#include "data/OrderRecords.h"
#include "elements/ElementDocServices.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "platform/Messages.h"
#include "workers/GLInstructionListMan.h"
#include "workers/ParametersOfILM.h"

#include <string>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
// Gives an argument's value through the worker. Arguments that name a variable to be filled or
// looked up are read with GetStringParam instead, which takes them from the line itself.
std::string Arg(CGLInstructionListMan& worker, const CMessage& line, const char* pszName)
{
    return worker.GetArgString(line, pszName, 0);
}

// The element named by the argument's value; an empty name or no such element fails the line.
CGLElement& PartnerElementOrFail(CGLInstructionListMan& worker, const CMessage& line,
                                 const char* pszName)
{
    const std::string strName = Arg(worker, line, pszName);
    CGLElement* pElement = FindElementNamed(worker, strName);
    // The dereference below relies on FailCommand not returning.
    if (pElement == nullptr)
        FailCommand();
    return *pElement;
}

CObject* HeldObject(CGLInstructionListMan& worker, const CMessage& line, const char* pszName)
{
    // The argument is the name of a variable, and the result is the object stored under it. Report
    // treats null as "no such object".
    return worker.GetVariables().GetList(line.GetStringParam(pszName));
}

// The output arguments as written, noted in order for the answer; then the worker waits.
void AwaitAnswer(CGLInstructionListMan& worker, const CMessage& line, CGLElement& partner,
                 std::initializer_list<const char*> outputs)
{
    // These are names of variables, not their values. For QUERY_SHIPPING_LOCATION with NLocation,
    // ShippingDevice, Location and Status written as a, b, c and d, the queue receives a, b, c, d
    // in that order, so the order of each list in Query is part of the agreement with the manager.
    std::vector<std::string> names;
    for (const char* pszName : outputs)
        names.push_back(line.GetStringParam(pszName));
    // The names are filed under the partner's own name, which ties them to the element that was
    // asked.
    worker.QueueAnswerNames(partner.GetName(), names);
    worker.SetWorkState(CGLInstructionListMan::ILM_STATE_HALT);
}

// Serves all the query keywords with one pattern: resolve the manager, call the operation that
// matches the keyword, and leave the worker halted with its output names queued. A new keyword
// needs a branch here as well as an entry in RegisterCommManagerCommands; with the entry alone it
// would ask nothing and the worker would not wait.
void Query(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // Read for every keyword, although only some of the operations below are given the pallet.
    const std::string strPallet = Arg(worker, line, "PalletID");
    CGLElement& manager = PartnerElementOrFail(worker, line, "CommManager");
    const std::string& strWorker = worker.GetName();
    if (strKeyword == "QUERY_DELIVERY_INFO" || strKeyword == "QUERY_NEXT_DELIVERY_INFO")
    {
        // Both forms share the same outputs, but only the first passes the pallet; the "next" form
        // identifies the request by the worker alone.
        strKeyword == "QUERY_DELIVERY_INFO" ? manager.OnQueryDeliveryInfo(strWorker, strPallet)
                                            : manager.OnQueryNextDeliveryInfo(strWorker);
        AwaitAnswer(worker, line, manager, {"HomeDeliveryInfoList", "Status"});
    }
    else if (strKeyword == "QUERY_ENTRY_LOCATION" || strKeyword == "QUERY_REENTRY_LOCATION")
    {
        // The two operations take the same arguments and fill the same three outputs, none of
        // which is a status.
        strKeyword == "QUERY_ENTRY_LOCATION"
            ? manager.OnQueryEntryLocation(strWorker, strPallet, "0")
            : manager.OnQueryReentryLocation(strWorker, strPallet, "0");
        AwaitAnswer(worker, line, manager, {"NLocation", "EntryDevice", "Location"});
    }
    else if (strKeyword == "QUERY_SHIPPING_LOCATION")
    {
        manager.OnQueryShippingLocation(strWorker);
        AwaitAnswer(worker, line, manager, {"NLocation", "ShippingDevice", "Location", "Status"});
    }
    else if (strKeyword == "QUERY_PICKING_INFO" || strKeyword == "QUERY_PICKING_INFO2")
    {
        // Only QUERY_PICKING_INFO2 hands the label on; the plain form asks with the worker's name
        // alone.
        const std::string strLabel = Arg(worker, line, "LabelNo");
        strKeyword == "QUERY_PICKING_INFO" ? manager.OnQueryPickingInfo(strWorker)
                                           : manager.OnQueryPickingInfo2(strWorker, strLabel);
        AwaitAnswer(worker, line, manager,
                    {"NLocation", "PickingDevice", "Location", "PickingInfo", "Status"});
    }
    else if (strKeyword == "QUERY_PICKING_INFO3")
    {
        const std::string strList = Arg(worker, line, "PickingListNo");
        manager.OnQueryPickingInfo3(strWorker, strList);
        AwaitAnswer(worker, line, manager, {"HomeNo", "PickingInfoList", "Status"});
    }
    else if (strKeyword == "QUERY_PALLET_PICKING_INFO")
    {
        manager.OnQueryPalletPickingInfo(strWorker, strPallet);
        AwaitAnswer(worker, line, manager, {"PickingInfoList", "StockCount"});
    }
    else if (strKeyword == "QUERY_PALLET_PICKING_INFO2")
    {
        // Differs from QUERY_PALLET_PICKING_INFO in its outputs too: there is no StockCount, so a
        // single name is queued.
        manager.OnQueryPalletPickingInfo2(strWorker, strPallet);
        AwaitAnswer(worker, line, manager, {"PickingInfoList"});
    }
    else if (strKeyword == "QUERY_LABEL_INFO")
    {
        // The answer completes a record that the variable holds from now on.
        const std::string strHome = Arg(worker, line, "HomeNo");
        const std::string strProduct = Arg(worker, line, "ProductInfo");
        const int nCount = worker.GetArgInt(line, "ShippingCount");
        // The product and quantity are filled in before the record is stored and the manager
        // asked, so whoever reads the variable during the call finds both set.
        auto* pRecord = new CLabelInfoOfOneProduct;
        pRecord->m_strProduct = strProduct;
        pRecord->m_nQuantity = nCount;
        // Noted before the manager is asked, so that an answer given at once finds its name.
        const std::string strLabel = line.GetStringParam("OneHomeOneProductLabelInfo");
        // AwaitAnswer is not used here because it would queue the name and halt in one step, while
        // this branch needs the request between the two.
        worker.QueueAnswerNames(manager.GetName(), {strLabel});
        worker.GetVariables().SetList(strLabel, pRecord);
        manager.OnQueryLabelInfo(strWorker, strHome, strProduct, nCount);
        worker.SetWorkState(CGLInstructionListMan::ILM_STATE_HALT);
    }
    else if (strKeyword == "REQUEST_LABEL_INFO")
    {
        manager.OnRequestLabelInfo(strWorker, HeldObject(worker, line, "ResultList"));
        AwaitAnswer(worker, line, manager, {"ShippingNo"});
    }
}

// Checks everything the report needs first, then halts the worker and makes the one call that
// matches the keyword. No output names are queued, because a report has no variables to fill.
void Report(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strLocation = Arg(worker, line, "NLocation");
    CObject* pInfo = HeldObject(worker, line, "Info");
    // The cast gives null both for a missing object and for one of another kind.
    // REPORT_DELIVER_COMPLETE therefore tests pInfo, accepting an object of any kind, while the
    // two reports that read the record's members test pProducts.
    auto* pProducts = dynamic_cast<CPalletProductsLinkInfo*>(pInfo);
    if ((strKeyword == "REPORT_DELIVER_COMPLETE" || strKeyword == "REPORT_PALLET_PRODUCTS_LINK") &&
        pInfo == nullptr)
        FailCommand();
    // The link report passes the record's texts: an object of another kind has none to give.
    if ((strKeyword == "REPORT_REAL_ENTRY" || strKeyword == "REPORT_PALLET_PRODUCTS_LINK") &&
        pProducts == nullptr)
        FailCommand();
    // This is the last check that can fail before the state changes, so a line with a missing
    // record or an unknown device does not leave the worker halted.
    CGLElement& device = PartnerElementOrFail(worker, line, "Device");
    // Halting before the report is made lets any state the device gives the worker during the call
    // stand; halting afterwards would overwrite it.
    worker.SetWorkState(CGLInstructionListMan::ILM_STATE_HALT);
    const std::string& strWorker = worker.GetName();
    // The chain has no final else: a keyword registered for this handler without a branch here
    // would halt the worker and report nothing to the device.
    if (strKeyword == "REPORT_DELIVER_COMPLETE")
        device.OnReportDeliverComplete(strWorker, pInfo);
    else if (strKeyword == "REPORT_ENTRY_COMPLETE")
        device.OnReportEntryComplete(strWorker, strLocation);
    else if (strKeyword == "REPORT_REENTRY_COMPLETE")
        device.OnReportReentryComplete(strWorker, strLocation);
    else if (strKeyword == "REPORT_REAL_ENTRY")
        device.OnReportRealEntry(strWorker, strLocation, pProducts->m_Products);
    else if (strKeyword == "REPORT_REAL_PICKING")
        device.OnReportRealPicking(strWorker, HeldObject(worker, line, "ResultList"));
    else if (strKeyword == "REPORT_PALLET_PRODUCTS_LINK")
        device.OnReportPalletProductsLink(strWorker, pProducts->m_strPalletName,
                                          pProducts->m_strText2, pProducts->m_Products);
    else if (strKeyword == "REPORT_JOB_END")
        device.OnReportJobEnd(strWorker);
    else if (strKeyword == "REPORT_PICKING_COMPLETE")
        device.OnReportPickingComplete(strWorker);
    else if (strKeyword == "REPORT_PICKING_COMPLETE2")
        device.OnReportPickingComplete2(strWorker);
    else if (strKeyword == "REPORT_PICKING_COMPLETE3")
        device.OnReportPickingComplete3(strWorker);
    else if (strKeyword == "REPORT_TANTOU")
        device.OnReportTantou(strWorker, worker.GetEmployeeCode(), worker.GetJobArea(),
                              worker.GetJobType(), worker.GetJobProcess());
}

// A job manager gives the worker back as one without a job; other elements ignore it.
void ReportNoJob(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // Unlike Report, this handler does not halt the worker itself; an unknown device still fails
    // the line.
    PartnerElementOrFail(worker, line, "Device").CancelJobByName(worker.GetName());
}

void ReportPalletizeEnd(CInstructionCommandTable& /*table*/, const std::string& /*strKeyword*/,
                        CMessage& /*line*/)
{
    // The keyword is still accepted, but it only shows this message: no argument is read, no
    // element is called and the worker's state is left as it was.
    ShowMessageBox("Obsolute Command");
}
} // namespace

void RegisterCommManagerCommands(CCommandHandlerMap& map)
{
    // Query and Report tell their keywords apart by comparing the text, so each spelling here must
    // match its branch there exactly.
    for (const char* pszKeyword :
         {"QUERY_DELIVERY_INFO", "QUERY_NEXT_DELIVERY_INFO", "QUERY_ENTRY_LOCATION",
          "QUERY_REENTRY_LOCATION", "QUERY_SHIPPING_LOCATION", "QUERY_PICKING_INFO",
          "QUERY_PICKING_INFO2", "QUERY_PICKING_INFO3", "QUERY_PALLET_PICKING_INFO",
          "QUERY_PALLET_PICKING_INFO2", "QUERY_LABEL_INFO", "REQUEST_LABEL_INFO"})
        map.emplace(pszKeyword, &Query);
    for (const char* pszKeyword :
         {"REPORT_DELIVER_COMPLETE", "REPORT_ENTRY_COMPLETE", "REPORT_REENTRY_COMPLETE",
          "REPORT_REAL_ENTRY", "REPORT_REAL_PICKING", "REPORT_PALLET_PRODUCTS_LINK",
          "REPORT_JOB_END", "REPORT_PICKING_COMPLETE", "REPORT_PICKING_COMPLETE2",
          "REPORT_PICKING_COMPLETE3", "REPORT_TANTOU"})
        map.emplace(pszKeyword, &Report);
    map.emplace("REPORT_NO_JOB", &ReportNoJob);
    map.emplace("REPORT_PALLETIZE_END", &ReportPalletizeEnd);
}
