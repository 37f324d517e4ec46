#include "support/recording_view.h"

#include <QCoreApplication>
#include <fstream>

namespace korvane::test {

void RecordingView::ProcessMessages() { QCoreApplication::processEvents(); }

bool RecordingView::SaveScreenBitmap(const std::string& path)
{
    pictures.push_back(path);
    std::ofstream file(path, std::ios::binary);
    file << "BM";
    return bool(file);
}

} // namespace korvane::test
