// HTML producer and web helpers on arbitrary text: the producer must copy a
// template unchanged without a handler and hand every tag to a handler that
// rewrites it; encoders and decoders must undo each other; nothing may crash
// or overrun.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/base/htmlsupport/htmlsupport.h>
#include <qel/base/streams/streams_io.h>

using namespace QEL_htmlsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  THtmlProducer producer;
  producer.SetTemplate(text);
  if (producer.Convert() != text) std::abort();
  // A handler that keeps every tag as it came gives the template back too.
  size_t tags = 0;
  producer.OnHTMLTag = [&tags](QEL_platform::TObject*, const std::string& name, const std::string&, std::string& r) {
    ++tags;
    if (name.find('>') != std::string::npos) std::abort();
    if (r.compare(0, 2, "<#") != 0) std::abort();
  };
  if (producer.Convert() != text) std::abort();
  producer.OnHTMLTag = [](QEL_platform::TObject*, const std::string& name, const std::string& params, std::string& r) {
    r = name + "=" + params;
  };
  const std::string converted = producer.Convert();
  QEL_platform::TStringStream* stream = producer.ConvertedHTMLAsStream();
  if (QEL_streams::StreamAsString(*stream) != converted) std::abort();
  if (tags == 0 && converted != text) std::abort();

  bool in_tag = size > 0 && (data[0] & 1);
  if (CountWordsHTML(text, size > 0 && (data[0] & 2), in_tag) < 0) std::abort();

  if (URLDecode(URLEncode(text)) != text) std::abort();
  if (ResolveHTMLEntities(MakeStringHTMLCompatible(text)) != text) std::abort();
  (void)URLDecode(text);
  (void)ResolveHTMLEntities(text);
  (void)HTMLEntityToAnsi(text);
  const std::string path = ExtractHTTPPath(text);
  if (path.size() > text.size() + 1) std::abort();
  return 0;
}
