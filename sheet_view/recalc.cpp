// The recalculation with its notice on the message row.
#include "sheet_view/recalc.h"

#include "formula/recalculation.h"
#include "platform/cp437.h"
#include "sheet/sheet.h"
#include "sheet_view/bottom_area.h"

namespace {

constexpr auto recalcNotice = "Recalculation..."_cp437;

}  // namespace

void Recalculate() {
    ShowMessage(recalcNotice, MessageMode::Notice);
    RecalculateCells();
    ShowMessage("", MessageMode::RemoveNotice);
    if (sheetViewHooks.requestRedraw != nullptr) {
        sheetViewHooks.requestRedraw();
    }
}
