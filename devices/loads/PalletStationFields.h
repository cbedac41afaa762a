#pragma once

#include "devices/loads/PalletStation.h"
#include "elements/ElementProperty.h"
#include "elements/FieldTable.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"

#include <cstddef>
#include <string>
#include <utility>

// The rows of a field a palletizing and a depalletizing station both hold, for the field table
// of a station of class S: the arrow, the input rotation, the deck's style and the type defaults
// of the element's size, colours and form. The station's record gives the version that brought
// a recorded field and the field's run and place in that record. Then what a station does with
// its whole table (aRows) where both do the same.
template <class S> struct SPalletStationRows
{
    using P = CGLPalletStation;
    using E = CGLElement;

    static constexpr SFieldRow<S> kArrow{
        FIELD_BOOL, {"Arrow", "Arrow", 8, FIELD_NOT_RECORDED}, &P::GetArrow, &P::SetArrow};
    static constexpr SFieldRow<S> InputRotation(int nSince, int nRun, int nPlace)
    {
        return {FIELD_BOOL,
                {"InputRotation", nullptr, FIELD_NO_PROFILE, nSince},
                &P::GetInputRotation,
                &P::SetInputRotation,
                {nRun, nPlace, &P::m_bInputRotation}};
    }
    // Type defaults only: the common property set lists them, the element's record holds them.
    static constexpr SFieldRow<S> kLength{
        FIELD_LENGTH, {nullptr, "Length", 0, FIELD_NOT_RECORDED}, &E::GetLength, &E::SetLength};
    static constexpr SFieldRow<S> kHeight{
        FIELD_LENGTH, {nullptr, "Height", 1, FIELD_NOT_RECORDED}, &E::GetHeight, &E::SetHeight};
    static constexpr SFieldRow<S> kWidth{
        FIELD_LENGTH, {nullptr, "Width", 2, FIELD_NOT_RECORDED}, &E::GetWidth, &E::SetWidth};
    static constexpr SFieldRow<S> kColor1{FIELD_COLOR1, {nullptr, "Color1", 4}};
    static constexpr SFieldRow<S> kColor2{FIELD_COLOR2, {nullptr, "Color2", 5}};
    // Older station records hold the form too, after the sections: the record reads it there.
    static constexpr SFieldRow<S> kForm1{
        FIELD_FORM, {nullptr, "Form_1", 6, FIELD_NOT_RECORDED}, &E::GetForm, &E::SetForm};
    static constexpr SFieldRow<S> DeckStyle(int nSince, int nRun, int nPlace)
    {
        return {FIELD_FORM,
                {nullptr, "Form_2", 7, nSince},
                &P::GetDeckStyle,
                &P::SetDeckStyle,
                {nRun, nPlace, &P::m_nDeckStyle}};
    }

    // A station's whole table: its own rows (aOwn), then the type defaults of the element's
    // size, colours and form and the deck's style, which the record holds from version
    // nDeckSince at place nDeckPlace of run nDeckRun. None of these has a property or a message
    // name, and the type defaults and the record go by their places: where they stand in the
    // table changes nothing.
    template <std::size_t N> struct STable
    {
        SFieldRow<S> aRows[N];
    };
    static constexpr std::size_t kDeckRowCount = 7;
    template <std::size_t N>
    static constexpr STable<N + kDeckRowCount>
    WithDeckRows(const SFieldRow<S> (&aOwn)[N], int nDeckSince, int nDeckRun, int nDeckPlace)
    {
        return Join(aOwn, DeckStyle(nDeckSince, nDeckRun, nDeckPlace),
                    std::make_index_sequence<N>{});
    }

    // A value by name: a property of the station's class list first (its place, size and
    // colours too), then its own values.
    template <std::size_t N>
    static int GetValue(S& station, const SFieldRow<S> (&aRows)[N], const std::string& strName,
                        CMessageParam& param)
    {
        if (GetClassPropertyValue(&station, strName, param))
            return 1;
        return GetOwnValue(station, aRows, strName, param);
    }
    // The station's own fields first, then the deck's values.
    template <std::size_t N>
    static int GetOwnValue(S& station, const SFieldRow<S> (&aRows)[N], const std::string& strName,
                           CMessageParam& param)
    {
        if (GetFieldValue(station, aRows, strName, param))
            return 1;
        return station.P::GetValue(strName, param);
    }
    template <std::size_t N>
    static int SetValue(S& station, const SFieldRow<S> (&aRows)[N], const std::string& strName,
                        CMessageParam& param)
    {
        if (SetFieldValue(station, aRows, strName, param))
            return 1;
        return station.P::SetValue(strName, param);
    }
    // A peer's GetValue, answered to the partner it came from: the station's own fields and the
    // values every pallet station answers, not its class list (Speed is the element's speed
    // there); other names stay as asked.
    template <std::size_t N>
    static void AnswerGetValue(S& station, const SFieldRow<S> (&aRows)[N], CMessage* pMessage)
    {
        MessagePos pos = pMessage->GetFirstParamPosition();
        while (pos)
        {
            std::string strName;
            CMessageParam* pParam = nullptr;
            pMessage->GetNextParam(pos, strName, pParam);
            if (pParam != nullptr &&
                (HasFieldMessage(aRows, strName) || strName == "Speed" || strName == "EntrySpace" ||
                 strName == "Power" || strName == "ChildCount"))
                GetOwnValue(station, aRows, strName, *pParam);
        }
        pMessage->SetCommand("Answer(GetValue)");
        pMessage->SetSenderName(station.m_strName);
        static_cast<P&>(station).DeliverToPartner(pMessage);
    }
    // The class property list: the common properties but the third colour, then the table's.
    template <std::size_t N>
    static void AddClassProperties(CPropertyList& list, const SFieldRow<S> (&aRows)[N])
    {
        BuildCommonProperties(list);
        RemoveColor3Properties(list);
        AddFieldProperties(list, aRows);
    }

private:
    template <std::size_t N, std::size_t... I>
    static constexpr STable<N + kDeckRowCount> Join(const SFieldRow<S> (&aOwn)[N],
                                                    const SFieldRow<S>& deckStyle,
                                                    std::index_sequence<I...> /*own*/)
    {
        return {{aOwn[I]..., kLength, kHeight, kWidth, kColor1, kColor2, kForm1, deckStyle}};
    }
};
