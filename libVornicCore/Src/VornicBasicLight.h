#pragma once

#include "VornicBoundingBox.h"
#include "VornicColor.h"
#include "VornicDataMembersManager.h"

namespace Vornic
{

class CVornicBaseFunctorCopyFileForPacking;

// Power units: 0 is the power as stored, 1 the reference unit, 2 to 6 further units reached
// through unit 1.
enum LightConverter : int
{
	eLightConverter_NONE = 0,
	eLightConverter_1 = 1,
	eLightConverter_2 = 2,
	eLightConverter_3 = 3,
	eLightConverter_4 = 4,
	eLightConverter_5 = 5,
	eLightConverter_6 = 6,
};

// The value part of a scene light: its kind, colour, power, attenuations, shadow flag and box.
// Owned by one holder and copied on every hand-over.
class CVornicBasicLight : public CVornicDataMembersManager
{
public:
	CVornicBasicLight();
	~CVornicBasicLight() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	CVornicDataMembersManager* MakeCopy() override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;

	virtual CVornicString LightType() const = 0;
	virtual void Clear() = 0;
	virtual CVornicBasicLight* CreateCopy() const = 0;
	virtual CVornicBasicLight* Interpolate(CVornicBasicLight* other, double t) = 0;
	virtual void SetLightPower(double power, LightConverter unit);
	virtual void PrepareLightForPacking(CVornicBaseFunctorCopyFileForPacking& functor);
	virtual void PrepareLightForPackingUndo();
	virtual void GetConversionParameters(LightConverter unit, double& factor, double& offset) const;

	// A new light of the kind named exactly; null for other names.
	static CVornicBasicLight* CreateBasicLight(const CVornicString& name);
	static void Destroy(CVornicBasicLight* light);

	double LightPower(LightConverter unit) const;
	const CVornicColor& LightColor() const { return m_color; }
	void SetLightColor(const CVornicColor& color) { m_color = color; }
	double ConstantAttenuation() const { return m_constantAttenuation; }
	double LinearAttenuation() const { return m_linearAttenuation; }
	double QuadraticAttenuation() const { return m_quadraticAttenuation; }
	void SetConstantAttenuation(double value) { m_constantAttenuation = value; }
	void SetLinearAttenuation(double value) { m_linearAttenuation = value; }
	void SetQuadraticAttenuation(double value) { m_quadraticAttenuation = value; }
	bool CastShadows() const { return m_castShadows; }
	void SetCastShadows(bool cast) { m_castShadows = cast; }
	const CVornicBoundingBox& BoundingBox() const { return m_box; }
	void SetBoundingBox(const CVornicBoundingBox& box) { m_box = box; }
	// Box, colour, raw power and shadow flag; the attenuations stay.
	void CopySharedBaseFrom(const CVornicBasicLight* other);
	// What a copy takes from its source: the shared base and the three attenuations.
	void CopyFrom(const CVornicBasicLight* other);

protected:
	// The blend of colour and unit-1 power into light, with other's box.
	void InterpolateInto(CVornicBasicLight* light, const CVornicBasicLight* other, double t) const;
	double m_power = 1.0;

private:
	CVornicColor m_color{1, 1, 1, 1};
	CVornicBoundingBox m_box;
	double m_constantAttenuation = 0.0;
	double m_linearAttenuation = 0.0;
	double m_quadraticAttenuation = 39.47841760435743;
	bool m_castShadows = true;
};

class CVornicBasicPointLight : public CVornicBasicLight
{
public:
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	CVornicString LightType() const override;
	void Clear() override {}
	CVornicBasicLight* CreateCopy() const override;
	CVornicBasicLight* Interpolate(CVornicBasicLight* other, double t) override;
	void GetConversionParameters(LightConverter unit, double& factor, double& offset) const override;
};

class CVornicBasicSpotLight : public CVornicBasicLight
{
public:
	CVornicBasicSpotLight();
	// The basic-light record, then blend and cone angle.
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;
	CVornicString LightType() const override;
	void Clear() override;
	CVornicBasicLight* CreateCopy() const override;
	CVornicBasicLight* Interpolate(CVornicBasicLight* other, double t) override;
	void GetConversionParameters(LightConverter unit, double& factor, double& offset) const override;

	double Blend() const { return m_blend; }
	void SetBlend(double blend) { m_blend = blend; }
	double ConeAngle() const { return m_coneAngle; }
	void SetConeAngle(double angle) { m_coneAngle = angle; }

private:
	double m_blend = 0.5;
	double m_coneAngle = 30.0;
};

class CVornicBasicDirectionalLight : public CVornicBasicLight
{
public:
	CVornicString LightType() const override;
	void Clear() override {}
	CVornicBasicLight* CreateCopy() const override;
	CVornicBasicLight* Interpolate(CVornicBasicLight* other, double t) override;
	void GetConversionParameters(LightConverter unit, double& factor, double& offset) const override;
};

class CVornicBasicSunLight : public CVornicBasicDirectionalLight
{
public:
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;
	CVornicString LightType() const override;
	CVornicBasicLight* CreateCopy() const override;
};

class CVornicBasicAreaLight : public CVornicBasicLight
{
public:
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	CVornicString LightType() const override;
	void Clear() override {}
	CVornicBasicLight* CreateCopy() const override;
	CVornicBasicLight* Interpolate(CVornicBasicLight* other, double t) override;
	void SetLightPower(double power, LightConverter unit) override;
	void GetConversionParameters(LightConverter unit, double& factor, double& offset) const override;

	bool IsPortal() const { return m_isPortal; }
	// A portal has no power; a portal stays one until a record says otherwise.
	void SetIsPortal(bool portal);

private:
	bool m_isPortal = false;
};

} // namespace Vornic
