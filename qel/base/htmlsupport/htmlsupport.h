// HTML production from templates, and small helpers for web text.
//
// THtmlProducer fills a template: every "<#name params>" in it is replaced by
// the text an OnHTMLTag handler supplies (the tag stays as written when there
// is no handler or the handler leaves it alone). Everything else, including
// ordinary tags, is copied unchanged; a "<#" without a closing ">" takes the
// rest of the template as its tag. One pass, linear in the template.
//
// The helpers count words outside tags, percent-encode and -decode URLs, cut
// a URL down to its directory, and convert between Latin-1 characters and
// HTML entities (the HTML 4 Latin-1 set of HTMLLat1Entities, plus &amp; &lt;
// &gt; &quot; &apos; and numeric references). Strings are Latin-1 bytes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <qel/base/qelbase/qelbase.h>
#include <qel/platform/streams/streams.h>

namespace QEL_htmlsupport {

// Tag name (lower-cased), its parameters (trimmed), and the replacement,
// which starts as the whole tag text "<#...>".
using TOnHTMLTagEvent = std::function<void(QEL_platform::TObject* Sender, const std::string& TagName,
                                           const std::string& Params, std::string& Replacement)>;

class THtmlProducer : public QEL_platform::TComponent {
 public:
  explicit THtmlProducer(QEL_platform::TComponent* AOwner = nullptr);
  ~THtmlProducer() override;

  const std::string& Template() const { return template_; }
  void SetTemplate(const std::string& Value) { template_ = Value; }
  TOnHTMLTagEvent OnHTMLTag;

  // Every line of the text file followed by CR LF; the platform's
  // input/output error propagates (a missing file included).
  void ReadTemplateFromFile(const std::string& FileName);
  // The whole stream from its beginning.
  void ReadTemplateFromStream(QEL_platform::TStream& Stream);
  // Fills the template; the result is also kept as the converted text.
  std::string Convert();
  // The converted text as a stream positioned at 0. The stream belongs to the
  // producer and is the same object on every call (refilled each time), so a
  // pointer the caller holds stays valid as long as the producer lives.
  QEL_platform::TStringStream* ConvertedHTMLAsStream();
  // Creates or truncates the file and writes the converted text unchanged.
  void WriteConvertedHTMLToFile(const std::string& FileName) const;
  const std::string& ConvertedHTML() const { return converted_; }

 private:
  std::string template_;
  std::string converted_;
  std::unique_ptr<QEL_platform::TStringStream> stream_;
};

// Words as CountWords counts them (runs of at least two characters between
// word separators), skipping the inside of tags: "<" starts a tag and is
// skipped with it, ">" ends it and separates words. With IgnoreNumbers a word
// that starts with a digit is not counted. InTag carries the tag state in and
// out; the word at the end of S is counted.
int CountWordsHTML(const std::string& S, bool IgnoreNumbers, bool& InTag);
// The same for text that arrives in pieces: Run carries the word in progress
// from one piece to the next (and InTag the tag state); after the last piece
// add FinishWordsHTML(Run, IgnoreNumbers).
struct THTMLWordRun {
  int Length = 0;
  bool Number = false;  // it starts with a digit
};
int CountWordsHTML(const std::string& Piece, bool IgnoreNumbers, bool& InTag, THTMLWordRun& Run);
int FinishWordsHTML(const THTMLWordRun& Run, bool IgnoreNumbers);

// ! * ( ) ; : @ & = + $ , / ? % # [ ] and the blank as "%" and two upper-case
// hex digits; everything else as it is.
std::string URLEncode(const std::string& S);
// One decoding pass: "%hh" (either case) becomes its character; a "%" without
// two hex digits after it stays. URLDecode(URLEncode(s)) == s.
std::string URLDecode(const std::string& S);
// The directory part of a URL without its scheme: "http://host/dir/page.html"
// gives "host/dir/", "http://host" the root "host/", a bare "page.html" "".
std::string ExtractHTTPPath(const std::string& URL);

// "&amp;", "&lt;", "&gt;", "&quot;" for the four special characters, the
// Latin-1 entity for codes 160..255, the character itself otherwise.
std::string AnsiToHTMLEntity(char Ch);
// The character of an entity given as "&name;" (or "name"), "&#ddd;" or
// "&#xhh;" (codes up to 255); an unknown entity comes back unchanged.
std::string HTMLEntityToAnsi(const std::string& Entity);
// Every character through AnsiToHTMLEntity.
std::string MakeStringHTMLCompatible(const std::string& S);
// Every known entity of S replaced by its character.
std::string ResolveHTMLEntities(const std::string& S);

// The start of a page up to the opening body tag (when OpenBody): document
// type, title and the author, keywords and description as meta data (each
// left out when empty), all made HTML-safe. Lines end with CR LF.
std::string DefaultHTMLHead(const std::string& Title, const std::string& Author, const std::string& Keywords,
                            const std::string& Description, bool OpenBody);
// The end of a page: the closing body tag (when CloseBody) and html tag.
std::string DefaultHTMLFoot(bool CloseBody);

}  // namespace QEL_htmlsupport
