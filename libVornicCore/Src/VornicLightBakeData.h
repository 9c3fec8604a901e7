#pragma once

#include "VornicReferenced.h"
#include "VornicTexture.h"

namespace Vornic
{

// The baked light map of one 3D object and whether it is in use.
class CVornicLightBakeData : public CVornicReferenced
{
public:
	CVornicLightBakeData();
	CVornicLightBakeData(const CVornicLightBakeData& other);
	~CVornicLightBakeData() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	CVornicTexture& LightMap() { return m_lightMap; }
	void LightMap(CVornicTexture texture) { m_lightMap = texture; }
	void Enable(bool enabled) { m_enabled = enabled; }
	// Set and with a light map.
	bool IsEnabled() const { return m_enabled && !m_lightMap.IsEmpty(); }

private:
	bool m_enabled = false;
	CVornicTexture m_lightMap;
};

// The panorama of a camera viewpoint with an optional mask.
class CVornic360ImageData : public CVornicReferenced
{
public:
	CVornic360ImageData();
	CVornic360ImageData(const CVornic360ImageData& other);
	~CVornic360ImageData() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	void Set360Image(const CVornicTexture& texture);
	void Set360MaskImage(const CVornicTexture& texture);
	bool IsValidMask() const { return m_maskValid; }
	void SetMaskValid(bool valid) { m_maskValid = valid; }
	CVornicTexture& Get360Image() { return m_image; }
	const CVornicTexture& Get360Image() const { return m_image; }
	CVornicTexture& Get360MaskImage() { return m_mask; }
	const CVornicTexture& Get360MaskImage() const { return m_mask; }
	void ListTextures(std::vector<CVornicTexture*>& textures, bool includeEmpty);

private:
	CVornicTexture m_image;
	CVornicTexture m_mask;
	bool m_maskValid = false;
};

} // namespace Vornic
