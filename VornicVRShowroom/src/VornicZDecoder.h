#pragma once

// Zip archives (written and read through minizip) and zlib-compressed strings.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "VornicString.h"

namespace Vornic
{

enum enumCompressionType
{
	eCompressionType_None = 0,
	eCompressionType_Fast = 1,
	eCompressionType_Best = 2,
	eCompressionType_Default = 3,
};

class CVornicZDecoder
{
public:
	CVornicZDecoder();
	~CVornicZDecoder();
	CVornicZDecoder(const CVornicZDecoder&) = delete;
	CVornicZDecoder& operator=(const CVornicZDecoder&) = delete;

	// The most an archive may unpack to: the sum of its entries' declared sizes, which is also all
	// that the zip library reads of them. 32 GiB by default, the viewer's bound on an unpacked
	// package (ShowroomLimits::MaxUnpackedBytes).
	static constexpr uint64_t MaxUnpackedBytes = 32ull * 1024 * 1024 * 1024;

	void SetProgressCallback(const std::function<void(int)>& callback);
	void SetParentDirectory(CVornicString folder);

	// Opens a new archive for path, written beside it as its part file. CloseZip moves it into
	// place when it was written whole and every addition succeeded; otherwise (or when the object
	// goes without CloseZip) the part file goes and an earlier archive at path stays as it was.
	bool CreateZip(CVornicString path);
	bool CloseZip();
	bool AddToZip(CVornicString filePath, bool keepPath, enumCompressionType type, bool relativeToParent);
	bool AddFolderToZip(CVornicString folder, bool keepPath, enumCompressionType type, bool relativeToParent, bool setParent);
	bool AddFolderToZip(CVornicString folder, CVornicString firstExtension, bool keepPath);
	bool CreateZip(CVornicString& archivePath, CVornicString& folder, bool keepPath, enumCompressionType type);

	void ListFiles(CVornicString archivePath, std::vector<CVornicString>& out, int maximum);
	// Extracts every entry under destination. An archive that unpacks to more than MaxUnpackedBytes
	// or holds a name that leaves destination is refused before anything is written; the first entry
	// that cannot be read whole or written ends the extraction. Each failure is one warning line.
	bool Extract(CVornicString archivePath, CVornicString destination);
	bool ExtractSpecificFile(CVornicString entryName, CVornicString archivePath, CVornicString outputPath);

	void PrepareFolderProgressTotal(CVornicString folder, const std::vector<CVornicString>& files);
	void TickProgressBytes(uint64_t bytes);

	static std::string compressStringToGZip(const std::string& data, int level);
	// Throws std::runtime_error for a stream that is not zlib, is cut short or corrupt, and for one
	// that inflates to more than the archive entries' bound allows for its compressed bytes.
	static std::string decompressStringFromGZip(const std::string& data);

private:
	bool AddFileToOpenZip(const QString& filePath, bool keepPath, enumCompressionType type, bool relativeToParent);

	void* zipHandle = nullptr;
	// The archive being written, and whether an addition to it failed.
	CVornicString archivePath;
	bool addFailed = false;
	CVornicString parentDirectory;
	std::function<void(int)> progressCallback;
	uint64_t totalBytes = 0;
	uint64_t processedBytes = 0;
	int32_t lastPercent = -1;
};

} // namespace Vornic
