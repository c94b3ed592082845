#pragma once

#include <string>

namespace korvel::test {

// Whether pdfinfo (Debian's poppler-utils) is installed.
bool HavePdfInfo();
// Pages of a PDF file as pdfinfo reports them; -1 when pdfinfo cannot tell.
int PdfPages(const std::string &file);

} // namespace korvel::test
