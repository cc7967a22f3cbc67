// The recalculation with its notice on the message row.
#include "sheet_view/recalc.h"

#include "formula/recalculation.h"
#include "platform/cp437.h"
#include "sheet/sheet.h"
#include "toolkit/message_line.h"

namespace {

constexpr auto recalcNotice = "Recalculation..."_cp437;

}  // namespace

void Recalculate() {
    const ScreenLayout& layout = sheet.layout;
    const int messageRow = layout.bottomBottom - 1;
    MessageLine(layout.bottomLeft, messageRow, layout.bottomRight, recalcNotice, MessageMode::Notice);
    RecalculateCells();
    MessageLine(layout.bottomLeft, messageRow, layout.bottomRight, "", MessageMode::RemoveNotice);
    if (sheetViewHooks.requestRedraw != nullptr) {
        sheetViewHooks.requestRedraw();
    }
}
