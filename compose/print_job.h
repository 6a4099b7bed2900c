#pragma once

#include <string>
#include <vector>

namespace tess {

struct PrintOutcome {
    enum Kind { Printed, SavedAsPdf, Failed };
    Kind kind = Failed;
    std::string pdfPath;  // the file written when no printer could take the job
};

// Prints lines from the top left corner of the page on the default printer, one text line each,
// starting a new page when one is full. With no printer (none named, or it refuses the job) the
// same pages go to a PDF at pdfPath instead.
PrintOutcome PrintOnDefaultPrinter(const std::vector<std::string>& lines, const std::string& pdfPath);

}  // namespace tess
