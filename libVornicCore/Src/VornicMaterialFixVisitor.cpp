/*
 * Visits scene nodes and repairs the material of each 3D object in a fixed order: supply a missing
 * one, name it, clean the name, then convert its description. The cleaning step follows the naming
 * so that generated names pass through it too. Apply returns true on every path.
 */
#include "VornicMaterialFixVisitor.h"

#include "Vornic3DObject.h"
#include "VornicBasicGeneralMaterial.h"
#include "VornicColor.h"
#include "VornicCommonBasicMaterial.h"
#include "VornicMaterial.h"

#include <string>

namespace Vornic
{

namespace
{

// Numbers the default materials of all fix visitors of the process.
unsigned int g_defaultMaterialCounter = 1;

int Channel(double value)
{
	// The cast drops the fraction: 0.9 gives 230.4 and so 230, and 0.5 gives 128.
	return static_cast<int>(value * 256);
}

} // namespace

CVornicString CVornicMaterialFixVisitor::SafeMaterialName(const CVornicString& name)
{
	static const std::pair<wchar_t, wchar_t> kReplacements[] = {
		{L'*', L'#'}, {L'\\', L'_'}, {L'/', L'_'}, {L':', L'-'}, {L'<', L'['}, {L'>', L']'}, {L'?', L'%'}, {L'"', L'\''}, {L'|', L'^'}};
	std::wstring text;
	for (wchar_t c : name.toStdWString())
	{
		if (c < 0x20 || c == 0x7f)
			continue;
		// The loop goes on after a match, so no replacement may itself be a character listed
		// further down. "a/b:c" becomes "a_b-c".
		for (const auto& [from, to] : kReplacements)
			if (c == from)
				c = to;
		text.push_back(c);
	}
	if (text == L"." || text == L"..")
		text.clear();
	return CVornicString(text);
}

bool CVornicMaterialFixVisitor::Apply(CVornicSceneNode* node, CVornicMatrix&, CVornicSceneNode*)
{
	auto* object = dynamic_cast<CVornic3DObject*>(node);
	if (object == nullptr)
		return true;
	CVornicMaterial* material = object->Material();
	if (material == nullptr)
	{
		if (m_defaultMaterial == nullptr)
		{
			m_defaultMaterial = CVornicMaterial::Create(object->Document());
			CVornicBasicGeneralMaterial* description = CVornicBasicGeneralMaterial::Create();
			description->SetColor(CVornicColor(0.9, 0.9, 0.9, 1), true);
			description->SetAmbient(CVornicColor(0.6, 0.6, 0.6, 1), true);
			description->SetSpecular(CVornicColor(0.25, 0.25, 0.25, 1), true);
			// LoadBasicMaterial stores a copy, so the description made here still has to be
			// destroyed.
			m_defaultMaterial->LoadBasicMaterial(description, false);
			CVornicBasicMaterial::Destroy(description);
			m_defaultMaterial->SetName(CVornicString(L"DefaultMaterial~" + std::to_wstring(g_defaultMaterialCounter++)));
		}
		object->SetMaterial(m_defaultMaterial);
		// The material is read back because the object may not have accepted it.
		material = object->Material();
		if (material == nullptr)
			return true; // a portal keeps no material
	}
	if (material->Name().IsEmpty())
		if (CVornicBasicGeneralMaterial* approximation = material->ApproximateToVornicGeneralMaterial())
		{
			const CVornicColor& colour = approximation->Color();
			material->SetName(CVornicString(std::to_wstring(Channel(colour.R())) + L"," + std::to_wstring(Channel(colour.G())) + L","
				+ std::to_wstring(Channel(colour.B()))));
			// Released only after the name is built, as colour may refer into the approximation.
			CVornicBasicMaterial::Destroy(approximation);
		}
	material->SetName(SafeMaterialName(material->Name()));
	if (dynamic_cast<CVornicCommonBasicMaterial*>(material->BasicMaterial()) == nullptr)
		if (CVornicBasicGeneralMaterial* approximation = material->ApproximateToVornicGeneralMaterial())
		{
			material->LoadBasicMaterial(approximation, false);
			CVornicBasicMaterial::Destroy(approximation);
		}
	return true;
}

} // namespace Vornic
