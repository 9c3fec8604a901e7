/*
 * Keeps one character of a 3D string as an object of its own, with its code, order, owner and
 * generation matrix beside the base object's geometry, material and decal. SetName turns a bare
 * character into a readable name, and copying and synchronizing go through it too. The archive
 * holds the base object first and the character's own fields after it, in one order for writing
 * and reading.
 */
#include "VornicChar3D.h"

#include "VornicArchiveBase.h"
#include "VornicGeometry.h"
#include "VornicMaterial.h"
#include "VornicTextureCoordinatesTable.h"

#include <string>

namespace Vornic
{

CVornicChar3D* CVornicChar3D::Create(CVornicDocument* document)
{
	CVornicChar3D* character = new CVornicChar3D();
	character->Store(document);
	return character;
}

CVornicChar3D::CVornicChar3D() = default;
CVornicChar3D::~CVornicChar3D() = default;

void CVornicChar3D::SetName(CVornicString text, bool keep)
{
	std::wstring wide = text.toStdWString();
	if (wide.size() == 1)
	{
		const wchar_t c = wide[0];
		if (c == 10 || c == 13)
			wide = L"New Line";
		else if (c == 32)
			wide = L"Space";
		else if (c == 9)
			wide = L"Tap";
	}
	// Only a single character gets the letter form: "A" becomes "Letter 'A'", while "Letter 'A'"
	// passes unchanged, so naming a copy after its source does not wrap the name twice.
	if (wide.size() != 1 || keep)
	{
		CVornic3DObject::SetName(CVornicString(wide));
		return;
	}
	CVornic3DObject::SetName(CVornicString(std::wstring(L"Letter '") + wide + L"'"));
}

void CVornicChar3D::SynchronizeWith(const CVornic3DObject* source)
{
	CVornic3DObject::SynchronizeWith(source);
	const auto* other = dynamic_cast<const CVornicChar3D*>(source);
	if (other == nullptr)
		return;
	// Order and owner are not taken over, so this character keeps its place in its own string.
	m_char = other->m_char;
	SetName(CVornicString(std::wstring(1, m_char)), false);
	m_generationMatrix = other->m_generationMatrix;
}

CVornic3DObject* CVornicChar3D::CreateDirectCopy(CVornicDocument* document, bool) const
{
	CVornicChar3D* copy = Create(document);
	copy->m_char = m_char;
	copy->SetName(Name(), false);
	copy->SetGeometry(Geometry());
	copy->m_order = m_order;
	copy->m_owner = m_owner;
	copy->m_deletedByGeneration = m_deletedByGeneration;
	copy->m_generationMatrix = m_generationMatrix;
	copy->SetMaterial(Material());
	copy->SetTextureCoordinatesTable(TextureCoordinatesTable());
	CVornicDecal* decal = Decal(0);
	copy->SetDecalTransform(DecalTransform(decal), 0);
	copy->SetDecalTextureCoordinatesTable(DecalTextureCoordinatesTable(decal), 0);
	copy->SetDecal(decal);
	return copy;
}

bool CVornicChar3D::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!CVornic3DObject::WriteIntoArchive(archive))
		return false;
	return archive->WriteString(CVornicString(std::wstring(1, m_char))) && archive->WriteInt(m_order) &&
		m_owner.WriteIntoArchive(archive) && m_generationMatrix.WriteIntoArchive(archive);
}

bool CVornicChar3D::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!CVornic3DObject::ReadFromArchive(archive))
		return false;
	CVornicString text;
	if (!archive->ReadString(&text))
		return false;
	const std::wstring wide = text.toStdWString();
	// A character needs a code, so an empty string or a leading zero fails the read.
	if (wide.empty() || wide[0] == 0)
		return false;
	m_char = wide[0];
	unsigned int order = 0;
	if (!archive->ReadInt(&order) || !m_owner.ReadFromArchive(archive))
		return false;
	m_order = order;
	// Before version 10015 the character's data ends with the owner, and the matrix keeps its
	// present value.
	if (archive->Version() < 10015)
		return true;
	return m_generationMatrix.ReadFromArchive(archive);
}

} // namespace Vornic
