#pragma once

#include "VornicEntity.h"

namespace Vornic
{

// The image entity: the pixel size of a document's picture. Creating one makes it the active
// image of its document.
class CVornicImage : public CVornicEntity
{
public:
	static CVornicImage* Create(CVornicDocument* document);

	enumEntityType EntityType() const override { return eEntityType_IMAGE; }
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	unsigned int Width() const { return m_width; }
	unsigned int Height() const { return m_height; }
	void SetWidth(unsigned int width) { m_width = width; }
	void SetHeight(unsigned int height) { m_height = height; }

private:
	unsigned int m_width = 1280;
	unsigned int m_height = 720;
};

} // namespace Vornic
