/*
 * Implements the light driven by an IES file. Setting the file name imports the file and replaces
 * the power and the hemisphere flag, while copying, blending and loading carry the stored values
 * over without opening it. Packing swaps the name temporarily and the undo puts it back.
 */
#include "VornicBasicIESLight.h"

#include "VornicArchiveBase.h"
#include "VornicIESLightImporter.h"
#include "VornicReferencedMediaManager.h"

#include <string>

namespace Vornic
{

namespace
{
constexpr unsigned int kBottomHemisphereFlag = 10040;

} // namespace

// The default name is only stored: nothing is imported until SetIESFilename runs.
CVornicBasicIESLight::CVornicBasicIESLight()
	: m_fileName(L"753B23C5-6FB1-4E26-88DF-C82B74EA85D0.ies")
{
}

CVornicString CVornicBasicIESLight::LightType() const
{
	return CVornicString(L"CVornicBasicIESLight");
}

void CVornicBasicIESLight::Clear()
{
	m_fileName = CVornicString();
	m_powerMultiplier = 1.0;
	m_bottomHemisphereOnly = false;
}

CVornicBasicLight* CVornicBasicIESLight::CreateCopy() const
{
	auto* copy = new CVornicBasicIESLight();
	copy->CopyFrom(this);
	copy->m_fileName = m_fileName;
	copy->m_powerMultiplier = m_powerMultiplier;
	copy->m_bottomHemisphereOnly = m_bottomHemisphereOnly;
	return copy;
}

void CVornicBasicIESLight::SetIESFilename(CVornicString name)
{
	m_fileName = name;
	// An empty name keeps the power and the flag of the previous file.
	if (name.IsEmpty())
		return;
	CVornicIESLightImporter importer;
	importer.Import(name);
	// eLightConverter_NONE stores the importer's number as it is.
	SetLightPower(importer.LightPower(), eLightConverter_NONE);
	m_bottomHemisphereOnly = importer.UEnd() == 90.0;
}

CVornicBasicLight* CVornicBasicIESLight::Interpolate(CVornicBasicLight* other, double t)
{
	auto* typed = dynamic_cast<CVornicBasicIESLight*>(other);
	if (typed == nullptr)
		return nullptr;
	auto* light = new CVornicBasicIESLight();
	InterpolateInto(light, typed, t);
	// Two files can't be mixed, so the name and its flag come together from the nearer light, this
	// one at exactly 0.5. The multiplier is blended: 1.0 and 3.0 at t = 0.25 give 1.5.
	const CVornicBasicIESLight* chosen = t <= 0.5 ? this : typed;
	light->m_fileName = chosen->m_fileName;
	light->m_bottomHemisphereOnly = chosen->m_bottomHemisphereOnly;
	light->m_powerMultiplier = m_powerMultiplier + t * (typed->m_powerMultiplier - m_powerMultiplier);
	return light;
}

void CVornicBasicIESLight::GetConversionParameters(LightConverter, double& factor, double& offset) const
{
	factor = 1.0;
	offset = 0.0;
}

void CVornicBasicIESLight::PrepareLightForPacking(CVornicBaseFunctorCopyFileForPacking& functor)
{
	// Each call needs its undo before the next one, because the saved name is overwritten with
	// whatever m_fileName holds.
	m_fileNameBeforePacking = m_fileName;
	m_fileName = functor(m_fileName);
	m_preparedForPacking = true;
}

void CVornicBasicIESLight::PrepareLightForPackingUndo()
{
	if (!m_preparedForPacking)
		return;
	m_fileName = m_fileNameBeforePacking;
	m_preparedForPacking = false;
}

void* CVornicBasicIESLight::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	switch (index)
	{
	case 0:
		return CVornicBasicLight::DataMemberSearch(0, type, name, update);
	// Index 1 is the multiplier here, not the base's Power, which this light takes from its file.
	case 1:
		type = eDataMemberType_Double;
		name = CVornicString(L"Power Multiplier");
		return &m_powerMultiplier;
	case 2:
		// The caller can change the name through the returned pointer, so an update imports the
		// file again to bring power and flag into line.
		if (update)
			SetIESFilename(m_fileName);
		type = eDataMemberType_FileName;
		name = CVornicString(L"IES Filename");
		return &m_fileName;
	case kCountQuery:
		SetMemberCountField(3);
		return nullptr;
	default:
		return nullptr;
	}
}

bool CVornicBasicIESLight::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return CVornicBasicLight::WriteIntoArchive(archive) && archive->WriteString(m_fileName) && archive->WriteDouble(m_powerMultiplier) &&
		archive->WriteBool(m_bottomHemisphereOnly);
}

bool CVornicBasicIESLight::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!CVornicBasicLight::ReadFromArchive(archive) || !archive->ReadString(&m_fileName) || !archive->ReadDouble(&m_powerMultiplier))
		return false;
	// A refused name is emptied but doesn't fail the load, so the flag behind it is still read and
	// the archive stays aligned.
	if (!AcceptsConfinedFileName(m_fileName, "IES file name"))
		m_fileName = CVornicString();
	return archive->Version() < kBottomHemisphereFlag || archive->ReadBool(&m_bottomHemisphereOnly);
}

} // namespace Vornic
