/*
 * Holds two image records, a light map with a switch and a panorama with a mask, each read and
 * written by one routine that passes over archives too old to contain it.
 */
#include "VornicLightBakeData.h"

#include "VornicArchiveBase.h"

namespace Vornic
{

namespace
{
constexpr unsigned int kLightBake = 12001;
constexpr unsigned int k360Image = 12200;
} // namespace

CVornicLightBakeData::CVornicLightBakeData() = default;

// The base is default-constructed, so nothing it holds is taken over from the source.
CVornicLightBakeData::CVornicLightBakeData(const CVornicLightBakeData& other)
	: CVornicReferenced(), m_enabled(other.m_enabled), m_lightMap(other.m_lightMap)
{
}

CVornicLightBakeData::~CVornicLightBakeData() = default;

bool CVornicLightBakeData::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	// A version of 12000 reports success with the members untouched, so loading can go on; 12001
	// is the first that carries the record.
	if (archive.Version() < kLightBake || !archive.OnBegin())
		return true;
	return archive.ReadWrite(m_enabled) && archive.ReadWrite(m_lightMap);
}

CVornic360ImageData::CVornic360ImageData() = default;

CVornic360ImageData::CVornic360ImageData(const CVornic360ImageData& other)
	: CVornicReferenced(), m_image(other.m_image), m_mask(other.m_mask), m_maskValid(other.m_maskValid)
{
}

CVornic360ImageData::~CVornic360ImageData() = default;

void CVornic360ImageData::Set360Image(const CVornicTexture& texture)
{
	m_image = texture;
	// A new panorama invalidates the mask, so the mask has to be set after the image.
	m_maskValid = false;
}

void CVornic360ImageData::Set360MaskImage(const CVornicTexture& texture)
{
	m_mask = texture;
	m_maskValid = true;
}

// The pointer leads into this object and is good only as long as the object lives.
void CVornic360ImageData::ListTextures(std::vector<CVornicTexture*>& textures, bool includeEmpty)
{
	if (includeEmpty || !m_image.IsEmpty())
		textures.push_back(&m_image);
}

bool CVornic360ImageData::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < k360Image || !archive.OnBegin())
		return true;
	return archive.ReadWrite(m_image) && archive.ReadWrite(m_mask) && archive.ReadWrite(m_maskValid);
}

} // namespace Vornic
