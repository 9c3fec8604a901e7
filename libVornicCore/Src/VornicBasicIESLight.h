#pragma once

#include "VornicBasicLight.h"
#include "VornicString.h"

namespace Vornic
{

// A light whose distribution comes from an IES photometric file. The light keeps the file's
// name, a power multiplier and whether the distribution covers the lower hemisphere only; its
// power is the lumens the file declares.
class CVornicBasicIESLight : public CVornicBasicLight
{
public:
	CVornicBasicIESLight();

	// The basic-light record, then file name, power multiplier and bottom-hemisphere flag. A
	// file name read from a scene that would leave the scene's folder is dropped.
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;
	CVornicString LightType() const override;
	void Clear() override;
	CVornicBasicLight* CreateCopy() const override;
	CVornicBasicLight* Interpolate(CVornicBasicLight* other, double t) override;
	void PrepareLightForPacking(CVornicBaseFunctorCopyFileForPacking& functor) override;
	void PrepareLightForPackingUndo() override;
	void GetConversionParameters(LightConverter unit, double& factor, double& offset) const override;

	CVornicString IESFilename() const { return m_fileName; }
	// Stores the name and, unless it is empty, imports the file: the power becomes its lumens
	// (3000 when unreadable) and the flag tells whether its last vertical angle is 90.
	void SetIESFilename(CVornicString name);
	double LightPowerMultiplier() const { return m_powerMultiplier; }
	void SetLightPowerMultiplier(double multiplier) { m_powerMultiplier = multiplier; }
	bool UsesBottomHemisphereOnly() const { return m_bottomHemisphereOnly; }
	bool IsPreparedForPacking() const { return m_preparedForPacking; }

private:
	CVornicString m_fileName;
	double m_powerMultiplier = 1.0;
	bool m_bottomHemisphereOnly = false;
	bool m_preparedForPacking = false;
	CVornicString m_fileNameBeforePacking;
};

} // namespace Vornic
