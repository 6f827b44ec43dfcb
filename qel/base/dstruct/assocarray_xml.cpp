// The XML form of TAssocArray.
#include <climits>

#include <qel/base/dstruct/assocarray.h>
#include <qel/base/dstruct/containers_xml_internal.h>
#include <qel/base/streams/streams_escape.h>
#include <qel/base/streams/streams_io.h>
#include <qel/base/streams/streams_tags.h>

namespace QEL_dstruct {

using detail::ParseWhole;

namespace {

constexpr const char* kRoot = "assocarray";
// The enum order must match kTags, since the result of ReadNextTag is switched on as a position in
// that list. Any other result, kSentinel included, fails ReadBody.
enum { kNumEntries, kAssoc, kEnd, kSentinel };
const QEL_streams::TTagList kTags = {"numentries", "assoc", "/assocarray", "dummy"};

// Fills Keys and Values from the tags after the root. numentries must come once, before any assoc,
// and lie within 0..INT32_MAX. Each assoc must fit the announced count and parse fully. The end
// tag succeeds only when the counts match, so 2 announced and 1 read gives false.
bool ReadBody(QEL_streams::TByteSource& In, std::vector<std::string>& Keys, std::vector<Variant>& Values) {
  int64_t announced = -1;
  for (;;) {
    std::string attributes, contents;
    switch (QEL_streams::ReadNextTag(In, kTags, attributes, contents)) {
      case kNumEntries:
        if (announced >= 0 || !ParseWhole(contents, announced) || announced < 0 || announced > INT32_MAX) return false;
        break;
      case kAssoc: {
        std::string key, text;
        uint16_t type;
        Variant value;
        if (announced < 0 || static_cast<int64_t>(Keys.size()) >= announced ||
            !QEL_streams::UnescapeXMLText(QEL_streams::ScanForXMLAttrib(attributes, "key"), key) ||
            !ParseWhole(QEL_streams::ScanForXMLAttrib(attributes, "type"), type) ||
            !QEL_streams::UnescapeXMLText(contents, text) || !Variant::FromText(type, text, value))
          return false;
        Keys.push_back(std::move(key));
        Values.push_back(std::move(value));
        break;
      }
      case kEnd:
        return static_cast<int64_t>(Keys.size()) == announced;
      default:
        return false;
    }
  }
}

}  // namespace

void TAssocArray::WriteToXMLStream(QEL_platform::TStream& Stream, bool CreateHeader, const std::string& ID) const {
  QEL_streams::WriteEnvelopeOpening(Stream, CreateHeader, "TAssocArray", kRoot, xml_attributes_, ID, 1);
  const std::string p = QEL_streams::EnvelopeElementPrefix(1);
  // The count is written first because the reader refuses any entry that comes before it.
  QEL_streams::WriteLnStream(Stream, p + "<numentries>" + std::to_string(keys_.size()) + "</numentries>");
  for (size_t i = 0; i < keys_.size(); ++i)
    QEL_streams::WriteLnStream(Stream, p + "<assoc key=\"" + QEL_streams::EscapeXMLText(keys_[i]) + "\" type=" +
                                           std::to_string(values_[i].VarType()) + ">" +
                                           QEL_streams::EscapeXMLText(values_[i].ToText()) + "</assoc>");
  QEL_streams::WriteLnStream(Stream, QEL_streams::EnvelopeClosing(kRoot, 1));
}

// Reads into locals so that a failure leaves the array untouched, and on failure the stream is
// returned to where the read started.
bool TAssocArray::ReadFromXMLStream(QEL_platform::TStream& Stream, const std::string& ID) {
  const int64_t start = Stream.Position();
  std::vector<std::string> keys;
  std::vector<Variant> values;
  const bool ok = detail::Guarded([&] {
    if (!QEL_streams::FindEnvelopeRootInStream(Stream, kRoot, ID)) return false;
    QEL_streams::TStreamBytes in(Stream);
    return ReadBody(in, keys, values);
  });
  if (!ok) {
    Stream.SetPosition(start);
    return false;
  }
  keys_.swap(keys);
  values_.swap(values);
  // Keys are taken as read, not folded, and index_ still describes the old arrays, so the index is
  // rebuilt.
  Reindex();
  return true;
}

}  // namespace QEL_dstruct
