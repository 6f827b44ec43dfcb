// Escaping of free text inside the tagged text format.
//
// The tag reader takes an element's content raw up to its closing tag and an
// attribute value up to its closing quote, so text that holds "<", quotes or
// line breaks must be escaped to survive. EscapeXMLText replaces "&", "<",
// ">" and the double quote by their entities (&amp; &lt; &gt; &quot;) and
// every control byte (below 32, and 127) by a decimal character reference
// (&#13;), so the escaped text is one line. Bytes from 128 up stay as they
// are. UnescapeXMLText reverses it and also takes &apos; and hexadecimal
// references (&#x41;); it refuses (false, Out unspecified) an unknown entity,
// an unterminated one, a reference beyond 255, and a raw "<".
#pragma once

#include <string>

namespace QEL_streams {

std::string EscapeXMLText(const std::string& Text);
bool UnescapeXMLText(const std::string& Text, std::string& Out);

}  // namespace QEL_streams
