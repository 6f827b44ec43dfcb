/*
 * Template filling, word counting outside tags, URL encoding and HTML entity conversion for
 * Latin-1 text. A THtmlProducer gets its template through SetTemplate or one of the Read methods.
 * Convert scans the template once, asks OnHTMLTag for each "<#...>" tag and keeps the result in
 * converted_. ConvertedHTMLAsStream and WriteConvertedHTMLToFile both emit converted_, so they
 * show only what the last Convert produced. AnsiToHTMLEntity and HTMLEntityToAnsi are inverses
 * over all 256 byte values through the HTMLLat1Entities table, and the string helpers apply them
 * to whole texts.
 */
#include <qel/base/htmlsupport/htmlsupport.h>

#include <cstring>

#include <qel/base/qelbase/languages.h>
#include <qel/base/stringl/stringl_case.h>
#include <qel/base/stringl/stringl_trim.h>
#include <qel/base/stringl/stringl_words.h>
#include <qel/base/streams/streams_io.h>
#include <qel/platform/textfile/textfile.h>

namespace QEL_htmlsupport {

THtmlProducer::THtmlProducer(QEL_platform::TComponent* AOwner) : QEL_platform::TComponent(AOwner) {}

THtmlProducer::~THtmlProducer() = default;

// The text is built in a local string and assigned only after the whole file is read. If TTextFile
// throws, for example on a missing file, the old template stays. Every line, the last included,
// gets CR LF whatever ending it had.
void THtmlProducer::ReadTemplateFromFile(const std::string& FileName) {
  QEL_platform::TTextFile f(FileName);
  f.Reset();
  std::string text;
  while (!f.Eof()) {
    std::string line;
    f.Readln(line);
    text += line;
    text += "\r\n";
  }
  f.Close();
  template_ = std::move(text);
}

void THtmlProducer::ReadTemplateFromStream(QEL_platform::TStream& Stream) {
  // Rewinds first, so the whole stream is read even if the caller left it positioned in the
  // middle.
  Stream.SetPosition(0);
  template_ = QEL_streams::StreamAsString(Stream);
}

// For "<#Table  rows=5  >!", lt=0 and gt=17. The first blank is at 7, so the name "Table" becomes
// "table". Params is the text from 8 to 16, trimmed to "rows=5", and copying resumes at 18.
std::string THtmlProducer::Convert() {
  const std::string& t = template_;
  std::string out;
  out.reserve(t.size());
  size_t i = 0;
  while (i < t.size()) {
    // Only "<#" opens a template tag. In "<<#date>>" the first "<" is copied as text and the tag
    // starts one byte later.
    const size_t lt = t.find("<#", i);
    if (lt == std::string::npos) {
      out.append(t, i, std::string::npos);
      break;
    }
    out.append(t, i, lt - i);
    const size_t gt = t.find('>', lt + 2);
    // An unclosed tag runs to the end of the template. The first ">" after "<#" closes the tag,
    // even one inside the parameters.
    const size_t end = gt == std::string::npos ? t.size() : gt + 1;
    // Name up to the first blank or the ">", parameters after that blank.
    const size_t body_end = gt == std::string::npos ? t.size() : gt;
    const size_t blank = t.find(' ', lt + 2);
    // A blank after the closing ">" belongs to later text, so it must not split this tag. Only a
    // space, not a tab, separates the name from its parameters.
    const bool has_params = blank != std::string::npos && blank < body_end;
    const size_t name_end = has_params ? blank : body_end;
    const std::string name = QEL_stringl::LowerCase(t.substr(lt + 2, name_end - lt - 2));
    const std::string params = has_params ? QEL_stringl::StripLTBlanks(t.substr(blank + 1, body_end - blank - 1)) : "";
    // The replacement starts as the raw tag text, so with no handler, or a handler that leaves it
    // alone, the tag is copied unchanged.
    std::string replacement = t.substr(lt, end - lt);
    if (OnHTMLTag) OnHTMLTag(this, name, params, replacement);
    out += replacement;
    i = end;
  }
  converted_ = out;
  return out;
}

QEL_platform::TStringStream* THtmlProducer::ConvertedHTMLAsStream() {
  if (!stream_) stream_ = std::make_unique<QEL_platform::TStringStream>();
  // Emptying the reused stream first keeps the tail of a longer earlier result from surviving
  // behind a shorter one.
  stream_->SetSize(0);
  stream_->SetPosition(0);
  stream_->WriteString(converted_);
  // Rewound after writing so the caller reads from the start.
  stream_->SetPosition(0);
  return stream_.get();
}

void THtmlProducer::WriteConvertedHTMLToFile(const std::string& FileName) const {
  QEL_platform::TTextFile f(FileName);
  f.Rewrite();
  f.Write(converted_);
  f.Close();
}

int CountWordsHTML(const std::string& Piece, bool IgnoreNumbers, bool& InTag, THTMLWordRun& Run) {
  int words = 0;
  for (char c : Piece) {
    if (InTag) {
      // Inside a tag every character up to ">" is skipped. The ">" then falls through to the
      // IsWordSep test below.
      if (c != '>') continue;
      InTag = false;
    } else if (c == '<') {
      InTag = true;
      // The "<" skips the separator test, so a word in progress is not finished when a tag opens
      // and can continue after the tag.
      continue;
    }
    if (QEL_stringl::IsWordSep(c)) {
      words += FinishWordsHTML(Run, IgnoreNumbers);
      Run = {};
    } else {
      // Whether a run counts as a number is fixed by its first character; only ASCII digits count.
      if (Run.Length == 0) Run.Number = c >= '0' && c <= '9';
      ++Run.Length;
    }
  }
  return words;
}

int FinishWordsHTML(const THTMLWordRun& Run, bool IgnoreNumbers) {
  // A run counts as one word when it has at least two characters and is not excluded as a number.
  // With IgnoreNumbers, "12ab" gives 0.
  return Run.Length >= 2 && !(IgnoreNumbers && Run.Number) ? 1 : 0;
}

int CountWordsHTML(const std::string& S, bool IgnoreNumbers, bool& InTag) {
  THTMLWordRun run;
  const int words = CountWordsHTML(S, IgnoreNumbers, InTag, run);
  // The loop counts only words that a separator ended, so the final run is added here. "Hello
  // world" gives 1 + 1.
  return words + FinishWordsHTML(run, IgnoreNumbers);
}

namespace {

const char kHex[] = "0123456789ABCDEF";

}  // namespace

std::string URLEncode(const std::string& S) {
  std::string out;
  out.reserve(S.size());
  for (char c : S) {
    // The c != 0 test is needed because strchr also finds the terminating NUL of the set, which
    // would otherwise encode the NUL byte. Bytes not in the set, high Latin-1 bytes included, pass
    // through unchanged.
    if (c != 0 && std::strchr("!*();:@&=+$,/?%#[] ", c) != nullptr) {
      out += '%';
      out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string URLDecode(const std::string& S) {
  std::string out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    int hi = -1, lo = -1;
    // i + 2 < size ensures both digit positions exist, so "%4" and a trailing "%" are copied as
    // they are.
    if (S[i] == '%' && i + 2 < S.size()) {
      hi = QEL_stringl::HexDigitValue(S[i + 1]);
      lo = QEL_stringl::HexDigitValue(S[i + 2]);
    }
    if (hi >= 0 && lo >= 0) {
      // "%4a" gives 4*16+10 = 74, "J". The output is never rescanned, so "%2541" decodes only
      // once, to "%41".
      out += char(hi * 16 + lo);
      i += 2;
    } else {
      out += S[i];
    }
  }
  return out;
}

std::string ExtractHTTPPath(const std::string& URL) {
  const std::string lower = QEL_stringl::LowerCase(URL);
  std::string rest = URL;
  bool had_scheme = false;
  for (const char* scheme : {"http://", "https://"}) {
    // The scheme is searched case-insensitively anywhere in the URL. The cut is taken from the
    // original text, so the case of host and path is kept.
    const size_t at = lower.find(scheme);
    if (at != std::string::npos) {
      rest = URL.substr(at + std::strlen(scheme));
      had_scheme = true;
      break;
    }
  }
  const size_t slash = rest.rfind('/');
  if (slash != std::string::npos) return rest.substr(0, slash + 1);
  // No directory left: the server's root, or nothing for a bare name.
  return had_scheme && !rest.empty() ? rest + "/" : "";
}

std::string AnsiToHTMLEntity(char Ch) {
  const unsigned char c = static_cast<unsigned char>(Ch);
  switch (Ch) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: break;
  }
  // The table is indexed by the byte's code. Codes below 160, apart from the four special
  // characters, come back as themselves.
  if (c >= 160) return QEL_qelbase::HTMLLat1Entities[c];
  return std::string(1, Ch);
}

std::string HTMLEntityToAnsi(const std::string& Entity) {
  std::string name = Entity;
  if (!name.empty() && name.front() == '&') name.erase(0, 1);
  if (!name.empty() && name.back() == ';') name.pop_back();
  if (name.empty()) return Entity;
  // Numeric references accept decimal or "x"/"X" hex digits. The 255 limit is checked after every
  // digit, so the value cannot overflow; "&#256;" stops at the last digit.
  if (name[0] == '#') {
    unsigned value = 0;
    size_t i = 1;
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    if (hex) ++i;
    // A "#" or "#x" without any digits, such as "&#x;", is returned unchanged.
    if (i >= name.size()) return Entity;
    for (; i < name.size(); ++i) {
      const int d = hex ? QEL_stringl::HexDigitValue(name[i]) : (name[i] >= '0' && name[i] <= '9' ? name[i] - '0' : -1);
      if (d < 0) return Entity;
      value = value * (hex ? 16 : 10) + unsigned(d);
      if (value > 255) return Entity;
    }
    return std::string(1, char(value));
  }
  static const char* const kBasic[][2] = {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
  for (const auto& b : kBasic)
    if (name == b[0]) return b[1];
  // Table entries are in the full "&name;" form, so the name is wrapped before the exact,
  // case-sensitive search over codes 160 to 255.
  const std::string full = "&" + name + ";";
  for (int c = 160; c < 256; ++c)
    if (full == QEL_qelbase::HTMLLat1Entities[size_t(c)]) return std::string(1, char(c));
  return Entity;
}

std::string MakeStringHTMLCompatible(const std::string& S) {
  std::string out;
  out.reserve(S.size());
  for (char c : S) out += AnsiToHTMLEntity(c);
  return out;
}

std::string ResolveHTMLEntities(const std::string& S) {
  std::string out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '&') {
      // Entity names are short; look for the ";" nearby only.
      const size_t semi = S.find(';', i + 1);
      // The ";" may lie at most 10 bytes after the "&". A "&" with no entity, or an unknown one
      // such as "& b;", is copied as one byte and scanning goes on from the next character.
      if (semi != std::string::npos && semi - i <= 10) {
        const std::string entity = S.substr(i, semi - i + 1);
        const std::string resolved = HTMLEntityToAnsi(entity);
        // HTMLEntityToAnsi returns an unknown entity unchanged, so equality means there was
        // nothing to resolve.
        if (resolved != entity) {
          out += resolved;
          i = semi;
          continue;
        }
      }
    }
    out += S[i];
  }
  return out;
}

std::string DefaultHTMLHead(const std::string& Title, const std::string& Author, const std::string& Keywords,
                            const std::string& Description, bool OpenBody) {
  std::string h = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html>\r\n<head>\r\n";
  // The declared charset is ISO-8859-1, which matches the Latin-1 entity table used for the
  // escaping.
  h += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r\n";
  h += "<title>" + MakeStringHTMLCompatible(Title) + "</title>\r\n";
  const std::pair<const char*, const std::string*> meta[] = {
      {"author", &Author}, {"keywords", &Keywords}, {"description", &Description}};
  // Each meta line is written only for a non-empty value, in the fixed order author, keywords,
  // description.
  for (const auto& [name, value] : meta)
    if (!value->empty())
      h += std::string("<meta name=\"") + name + "\" content=\"" + MakeStringHTMLCompatible(*value) + "\">\r\n";
  h += "</head>\r\n";
  if (OpenBody) h += "<body>\r\n";
  return h;
}

std::string DefaultHTMLFoot(bool CloseBody) { return std::string(CloseBody ? "</body>\r\n" : "") + "</html>\r\n"; }

}  // namespace QEL_htmlsupport
