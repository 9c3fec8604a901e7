#pragma once

// Where the showroom's files live on this platform: the default content folder, the bundle
// information file (version, viewer path) and a viewer built or installed beside the showroom.
// On macOS these are the application bundle's places; on Linux the content folder follows the
// viewer's data folder ($HOME/.local/share) and the bundle information is a settings file beside
// the executable.

#include <QString>

namespace Vornic::ShowroomPlatform
{

// The folder under the user's home that holds the showroom's content when the "ContentDirectory"
// setting names none: <base>/<organisation>/<application><sub>.
QString DefaultContentFolder(const QString& organisation, const QString& application, const QString& sub);

// The bundle information file: "Info.plist" in the bundle on macOS, "VornicVRShowroom.ini" beside
// the executable elsewhere.
QString BundleInformationFile();

// The value of a key of the bundle information file; false when the file or the key is missing.
bool ReadBundleInformation(const QString& key, QString& value);

// The viewer program in the showroom's own folder, when one is there; empty otherwise (and always
// on macOS, where the viewer is a bundle of its own).
QString ViewerBesideShowroom();

} // namespace Vornic::ShowroomPlatform
