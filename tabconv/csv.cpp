// Reading and writing comma-separated values. The reader walks the text once,
// taking each field's bytes as one piece of the text (copied only where doubled
// quotes are made single), and keeps the line count for the messages that name a
// place in the file.
#include "tabconv/csv.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::string_view lineEndBytes = "\r\n";
constexpr int linesJudged = 10;
constexpr char candidates[] = {';', '\t', ','};

// Where one byte next stands in the text from the reader's place on. The text is
// searched again only once the reader has passed the place found, so that the
// searches for one byte go over the text once in all.
struct NextByte {
    char byte = 0;
    std::size_t at = 0;  // npos: nowhere further

    std::size_t From(std::string_view text, std::size_t pos) {
        if (at < pos) {
            at = text.find(byte, pos);
        }
        return at;
    }
};

// The bytes that end a plain field: the separator, CR, LF and the quote.
std::array<NextByte, 4> PlainStops(std::string_view text, char separator) {
    std::array<NextByte, 4> stops;
    const char bytes[] = {separator, '\r', '\n', '"'};
    for (std::size_t i = 0; i < stops.size(); ++i) {
        stops[i] = {.byte = bytes[i], .at = text.find(bytes[i])};
    }
    return stops;
}

// Line ends within a piece of a quoted field: CR LF, LF and a lone CR count one each.
// A piece ends before a quote, so a CR at its end is a lone CR.
int LineEndsIn(std::string_view piece) {
    int count = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        if (piece[i] == '\n') {
            ++count;
        } else if (piece[i] == '\r') {
            count += i + 1 < piece.size() && piece[i + 1] == '\n' ? 0 : 1;
        }
    }
    return count;
}

struct CsvReader {
    std::string_view text;
    char separator = ',';
    std::array<NextByte, 4> stops{};
    std::size_t pos = 0;
    int line = 1;

    bool AtEnd() const { return pos >= text.size(); }
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }
    bool AtLineEnd() const { return Peek() == '\r' || Peek() == '\n'; }

    void TakeLineEnd() {
        pos += text.compare(pos, 2, lineEndBytes) == 0 ? 2 : 1;
        ++line;
    }

    // A quoted field from its opening quote to the closing one: the bytes between
    // them, or, where doubled quotes stand inside, a copy in `unquoted` with each
    // made single.
    CsvProblem ReadQuoted(std::string_view& field, std::deque<std::string>& unquoted) {
        const std::size_t start = ++pos;
        std::string* copy = nullptr;
        for (;;) {
            const std::size_t quote = text.find('"', pos);
            const std::size_t end = quote == std::string_view::npos ? text.size() : quote;
            const std::string_view piece = text.substr(pos, end - pos);
            line += LineEndsIn(piece);
            if (copy != nullptr) {
                copy->append(piece);
            }
            pos = end;
            if (AtEnd()) {
                return CsvProblem::OpenQuote;
            }
            ++pos;
            if (Peek() != '"') {
                break;
            }
            if (copy == nullptr) {
                copy = &unquoted.emplace_back(text.substr(start, end - start));
            }
            *copy += '"';
            ++pos;
        }
        field = copy != nullptr ? std::string_view(*copy) : text.substr(start, pos - 1 - start);
        return AtEnd() || AtLineEnd() || Peek() == separator ? CsvProblem::None : CsvProblem::TextAfterQuote;
    }

    // A field without quotes, up to the next separator or line end.
    CsvProblem ReadPlain(std::string_view& field) {
        std::size_t end = text.size();
        for (NextByte& stop : stops) {
            end = std::min(end, stop.From(text, pos));
        }
        field = text.substr(pos, end - pos);
        pos = end;
        return Peek() == '"' ? CsvProblem::QuoteInField : CsvProblem::None;
    }

    CsvProblem ReadField(std::string_view& field, std::deque<std::string>& unquoted) {
        return Peek() == '"' ? ReadQuoted(field, unquoted) : ReadPlain(field);
    }
};

bool HoldsMoreThanBlanks(std::string_view field) {
    return field.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

bool NeedsQuotes(std::string_view field, char separator) {
    return field.find_first_of("\"\r\n") != std::string_view::npos ||
           field.find(separator) != std::string_view::npos;
}

// The field counts of the first lines under a separator; empty when the lines are
// no CSV under it.
std::vector<int> FieldCounts(std::string_view text, char separator) {
    CsvTable table;
    CsvFault fault;
    CsvBeyond beyond;
    std::vector<int> counts;
    const CsvReading reading{.separator = separator,
                             .keptRecords = 0,
                             .keptFields = 0,
                             .lastRecord = linesJudged,
                             .fieldCounts = &counts};
    if (!ReadCsv(text, reading, table, fault, beyond) && fault.problem != CsvProblem::OpenQuote) {
        counts.clear();
    }
    return counts;
}

}  // namespace

bool ReadCsv(std::string_view text, const CsvReading& reading, CsvTable& table, CsvFault& fault,
             CsvBeyond& beyond) {
    table.records.clear();
    table.unquoted.clear();
    fault = CsvFault{};
    beyond = CsvBeyond{};
    CsvReader reader{
        .text = text, .separator = reading.separator, .stops = PlainStops(text, reading.separator)};
    std::deque<std::string> scratch;  // the unquoted copy of a field not kept
    std::size_t lastWidth = 0;
    for (int record = 0; !reader.AtEnd() && record < reading.lastRecord; ++record) {
        CsvRecord* kept = record < reading.keptRecords ? &table.records.emplace_back() : nullptr;
        if (kept != nullptr) {
            kept->reserve(lastWidth);  // records mostly have the fields of the one before
        }
        for (int column = 1;; ++column) {
            const int line = reader.line;
            const bool keptField = kept != nullptr && column <= reading.keptFields;
            scratch.clear();
            std::string_view bytes;
            const CsvProblem problem = reader.ReadField(bytes, keptField ? table.unquoted : scratch);
            if (problem != CsvProblem::None) {
                fault = {problem, problem == CsvProblem::OpenQuote ? line : reader.line, column};
                return false;
            }
            if (keptField) {
                kept->push_back({.text = bytes, .line = line, .column = column});
            } else if (HoldsMoreThanBlanks(bytes)) {
                if (beyond.line == 0) {
                    beyond.line = line;
                    beyond.column = column;
                }
                beyond.records = record + 1;
                beyond.fields = std::max(beyond.fields, column);
            }
            if (reader.Peek() != reading.separator) {
                if (reading.fieldCounts != nullptr) {
                    reading.fieldCounts->push_back(column);
                }
                break;
            }
            ++reader.pos;
        }
        if (kept != nullptr) {
            lastWidth = kept->size();
        }
        if (!reader.AtEnd()) {
            reader.TakeLineEnd();
        }
    }
    return true;
}

bool ReadCsv(std::string_view text, CsvTable& table, CsvFault& fault) {
    CsvBeyond beyond;
    return ReadCsv(text, CsvReading{}, table, fault, beyond);
}

CsvSeparatorGuess GuessSeparator(std::string_view text, bool decimalComma) {
    std::vector<char> even;    // split every line into the same number (> 1) of fields
    std::vector<char> splits;  // split at least one line
    for (const char separator : candidates) {
        const std::vector<int> counts = FieldCounts(text, separator);
        bool same = !counts.empty() && counts.front() > 1;
        bool split = false;
        for (const int count : counts) {
            same = same && count == counts.front();
            split = split || count > 1;
        }
        if (same) {
            even.push_back(separator);
        }
        if (split) {
            splits.push_back(separator);
        }
    }
    if (decimalComma && splits.size() > 1) {
        std::erase(even, ',');
        std::erase(splits, ',');
    }
    CsvSeparatorGuess guess;
    if (even.size() == 1) {
        guess.separator = even.front();
    } else if (even.size() > 1) {
        guess = {.separator = even[0], .unsure = true, .first = even[0], .second = even[1]};
    } else if (splits.size() == 1) {
        guess.separator = splits.front();
    } else if (splits.size() > 1) {
        guess = {.separator = splits[0], .unsure = true, .first = splits[0], .second = splits[1]};
    }
    return guess;
}

void AppendCsvRecord(std::string& out, std::span<const std::string> fields, char separator) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        const std::string& field = fields[i];
        if (!NeedsQuotes(field, separator)) {
            out += field;
            continue;
        }
        out += '"';
        for (const char c : field) {
            out += c;
            if (c == '"') {
                out += '"';
            }
        }
        out += '"';
    }
    out += lineEndBytes;
}
