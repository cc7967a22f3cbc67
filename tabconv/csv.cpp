// Reading and writing comma-separated values. The reader walks the text once,
// keeping the line count for the messages that name a place in the file.
#include "csv.h"

namespace {

struct CsvReader {
    std::string_view text;
    std::size_t pos = 0;
    int line = 1;

    bool AtEnd() const { return pos >= text.size(); }
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }
    bool AtLineEnd() const { return Peek() == '\r' || Peek() == '\n'; }

    // Consumes CR LF, LF or CR; appends the bytes to `kept` when given.
    void TakeLineEnd(std::string* kept = nullptr) {
        const std::size_t length = text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
        if (kept != nullptr) {
            kept->append(text.substr(pos, length));
        }
        pos += length;
        ++line;
    }

    // A quoted field from its opening quote to the closing one.
    CsvProblem ReadQuoted(std::string& field) {
        ++pos;
        for (;;) {
            if (AtEnd()) {
                return CsvProblem::OpenQuote;
            }
            if (AtLineEnd()) {
                TakeLineEnd(&field);
                continue;
            }
            const char c = text[pos++];
            if (c != '"') {
                field += c;
            } else if (Peek() == '"') {
                field += '"';
                ++pos;
            } else {
                break;
            }
        }
        return AtEnd() || AtLineEnd() || Peek() == ',' ? CsvProblem::None : CsvProblem::TextAfterQuote;
    }

    // A field without quotes, up to the next comma or line end.
    CsvProblem ReadPlain(std::string& field) {
        while (!AtEnd() && !AtLineEnd() && Peek() != ',') {
            if (Peek() == '"') {
                return CsvProblem::QuoteInField;
            }
            field += text[pos++];
        }
        return CsvProblem::None;
    }
};

bool NeedsQuotes(std::string_view field) { return field.find_first_of(",\"\r\n") != std::string_view::npos; }

}  // namespace

bool ReadCsv(std::string_view text, std::vector<CsvRecord>& records, CsvFault& fault) {
    records.clear();
    fault = CsvFault{};
    CsvReader reader{text};
    while (!reader.AtEnd()) {
        CsvRecord& record = records.emplace_back();
        for (;;) {
            CsvField& field = record.emplace_back();
            field.line = reader.line;
            field.column = static_cast<int>(record.size());
            const CsvProblem problem =
                reader.Peek() == '"' ? reader.ReadQuoted(field.text) : reader.ReadPlain(field.text);
            if (problem != CsvProblem::None) {
                fault = {problem, problem == CsvProblem::OpenQuote ? field.line : reader.line, field.column};
                return false;
            }
            if (reader.Peek() != ',') {
                break;
            }
            ++reader.pos;
        }
        if (!reader.AtEnd()) {
            reader.TakeLineEnd();
        }
    }
    return true;
}

void AppendCsvRecord(std::string& out, std::span<const std::string> fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        const std::string& field = fields[i];
        if (!NeedsQuotes(field)) {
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
    out += "\r\n";
}
