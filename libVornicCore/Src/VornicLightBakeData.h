#pragma once

#include "VornicReferenced.h"
#include "VornicString.h"

namespace Vornic
{

// The light-bake record of a 3D object: the baked light map's file and its intensity.
class CVornicLightBakeData : public CVornicReferenced
{
public:
	CVornicLightBakeData();
	CVornicLightBakeData(const CVornicLightBakeData& other);
	~CVornicLightBakeData() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	CVornicString m_lightMapPath;
	double m_intensity = 1.0;
};

} // namespace Vornic
