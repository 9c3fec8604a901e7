#pragma once

#include "VornicDataMembersManager.h"
#include "VornicString.h"

namespace Vornic
{

// A reference to one texture image with its placement on the surface. A value type, embedded
// wherever a texture is needed; compared and ordered so that identical textures are recognised.
class CVornicTexture : public CVornicDataMembersManager
{
public:
	CVornicTexture();
	explicit CVornicTexture(CVornicString filename);
	CVornicTexture(const CVornicTexture& other);
	CVornicTexture& operator=(const CVornicTexture& other);
	~CVornicTexture() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;

	// Without keepAttributes angle, scales and offsets return to their defaults; the run-time
	// name, path and image size are always reset.
	void SetFilename(CVornicString filename, bool keepAttributes);
	CVornicString Filename() const { return m_filename; }
	void SetRunTimeFilename(CVornicString filename);
	CVornicString RunTimeFilename() const { return m_runTimeFilename; }
	// The file to load: the run-time name when preferred and set, else the stored name, or the
	// path joined with it when only that exists.
	CVornicString FullFilename(bool preferRunTime) const;
	void SetPath(CVornicString path);
	CVornicString Path() const { return m_path; }
	bool IsEmpty() const { return m_filename.IsEmpty(); }

	void SetAngle(double angle) { m_angle = angle; }
	double Angle() const { return m_angle; }
	void SetScale(double u, double v);
	double UScale() const { return m_uScale; }
	double VScale() const { return m_vScale; }
	void SetOffset(double u, double v);
	double UOffset() const { return m_uOffset; }
	double VOffset() const { return m_vOffset; }
	void SetTiling(double, double, double, double, int, int, int, int, bool) {}
	void SetImageWidth(int width) { m_imageWidth = width; }
	void SetImageHeight(int height) { m_imageHeight = height; }
	int ImageWidth() const { return m_imageWidth; }
	int ImageHeight() const { return m_imageHeight; }

	static void SetSaveFullFilename(bool save);
	static bool GetSaveFullFilename();

	void Clear();
	void ClearAttributes();

	bool operator==(const CVornicTexture& other) const;
	bool operator!=(const CVornicTexture& other) const { return !(*this == other); }
	bool operator<(const CVornicTexture& other) const;

private:
	void Assign(const CVornicTexture& other);

	CVornicString m_filename;
	CVornicString m_runTimeFilename;
	double m_angle = 0.0;
	double m_uScale = 1.0;
	double m_vScale = 1.0;
	double m_uOffset = 0.0;
	double m_vOffset = 0.0;
	CVornicString m_path;
	int m_imageWidth = -1;
	int m_imageHeight = -1;
};

} // namespace Vornic
