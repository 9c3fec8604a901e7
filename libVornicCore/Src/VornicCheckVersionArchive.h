#pragma once

#include "VornicArchiveBase.h"

namespace Vornic
{

// A dry-run archive: an object's ArchiveReadWrite reaches OnBegin exactly when its class exists at
// the archive's version; OnBegin records that and answers false, so no field is touched.
class CVornicCheckVersionArchive : public CVornicArchiveBase
{
public:
	CVornicCheckVersionArchive();
	~CVornicCheckVersionArchive() override;

	bool OnBegin() override;
	bool PerformReadWriteInt(unsigned int& value) override;
	bool PerformReadWriteBool(bool& value) override;
	bool PerformReadWriteDouble(double& value) override;
	bool PerformReadWriteChar(unsigned char& value) override;
	bool PerformReadWriteString(CVornicString& value) override;

	bool IsVersionSupported() const;

private:
	bool m_supported = false;
};

} // namespace Vornic
