// Sheet files (.TAB): the byte layout, the writer (through the platform's safe
// save) and the reader. They draw nothing; the file menu's command with its
// questions and messages is files/file_command.h.
// Blocks are given as grid indices (column x 126 + row). Names are DOS names,
// mapped to host paths by dos_names.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_names.h"

// Results of ReadSheetFile (WriteSheetFile gives only Done or NotOpened).
namespace SheetFileResult {
inline constexpr int Done = 1;
inline constexpr int NotOpened = 0;      // cannot be created or opened, or a device error
inline constexpr int NotSheetFile = -1;  // wrong signature; the sheet is untouched
inline constexpr int OutOfMemory = -2;   // cells loaded so far stay
inline constexpr int LoadError = -3;     // cut short, or a value out of range
}  // namespace SheetFileResult

// The first 13 bytes of every sheet file, its zero byte included.
inline constexpr std::string_view sheetFileSignature{"MORVEL_RINDO\0", 13};
inline constexpr std::size_t sheetFileHeaderSize = 48;
inline constexpr std::size_t formulaFieldSize = 77;
// The largest file a sheet can produce: every slot a formula at cell width 71.
inline constexpr std::size_t largestSheetFileSize =
    sheetFileHeaderSize + 15876 * (1 + 72 + formulaFieldSize) + 2;

// File names: at most 126 characters.
inline constexpr std::size_t maxFileNameLength = 126;

// The sheet's own file as this program last loaded or saved it (or found it when
// the sheet took its name). A save under the sheet's name asks first when the
// file differs from it now: another program has written it meanwhile.
struct OwnFileRecord {
    bool known = false;
    FileIdentity identity;
};
extern OwnFileRecord ownFile;

// Restores the start-up state of this module (the flag, no own file).
void ResetSheetFile();

// Writes the block from the first to the last grid index (whole columns and
// rows between them) under a DOS name, replacing an old file of that name or, with
// CreateNew, only where no entry has the name. 1 written, 0 not created (device
// error or failure, also an entry that is no regular file; an old file of that name
// is then intact).
int WriteSheetFile(std::string_view path, int first, int last, SaveMode how = SaveMode::Replace);

// The bytes WriteSheetFile writes for the block, into a save buffer. It allocates
// nothing, so that a rescue after a fault of the program can use it.
void EncodeSheetBlock(int first, int last, SaveBuffer& buffer);

// Loads a sheet file into the sheet at A0. 1 loaded, 0 not opened (or device
// error), -1 not a sheet file (sheet untouched), -2 out of memory, -3 load error
// (the cells read so far stay; the sheet was cleared before). `opened`, when
// given, receives the identity of the file as it was opened.
int ReadSheetFile(std::string_view path, FileIdentity* opened = nullptr);

// The reader proper over the bytes of a file; results as ReadSheetFile, without 0.
int LoadSheetBytes(std::span<const std::uint8_t> bytes);

// The writer and the reader on a host path, which no DOS-name mapping touches
// (the command-line converter): the same bytes, the same safe save, the same
// results as WriteSheetFile and ReadSheetFile.
int WriteSheetHostFile(const std::string& path, int first, int last);
int ReadSheetHostFile(const std::string& path);

// Whether the block from first to last holds every used cell. A saved block that
// holds less is an extract of the sheet.
bool BlockHoldsWholeSheet(int first, int last);

// At most 126 characters, each an ASCII letter, a digit or one of "!#&%$*+-@\:._".
bool ValidFileName(std::string_view text);

// The extension a sheet name typed without one gets.
inline constexpr std::string_view sheetFileExtension = ".tab";

// File name and extension (with its point) of a name, without drive and folder.
struct FileNameParts {
    std::string_view fileName;
    std::string_view extension;
};
FileNameParts SplitFileName(std::string_view name);

// Whether the spreadsheet's file-name prompt takes the name (drive and folder may
// stand in front): a valid file name, 1 to 8 characters before the point, at most
// 3 after it, no "*" or "?", and room for sheetFileExtension when it has none.
bool PromptTakesFileName(std::string_view name);
