#pragma once

#include "Vornic3DObject.h"

#include <cstdint>

namespace Vornic
{

// One character of a 3D string: a 3D object with its code, its order in the string, the owning
// string and the matrix its glyph was generated with.
class CVornicChar3D : public CVornic3DObject
{
public:
	static CVornicChar3D* Create(CVornicDocument* document);

	CVornicChar3D();
	~CVornicChar3D() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	enumEntityType EntityType() const override { return eEntityType_CHAR3D; }
	CVornicString EntityTypeName() override { return CVornicString(L"3DChar"); }
	CVornic3DObject* CreateDirectCopy(CVornicDocument* document, bool unused) const override;
	void SynchronizeWith(const CVornic3DObject* source) override;

	void SetChar(wchar_t code) { m_char = code; }
	wchar_t Char() const { return m_char; }
	void SetOrder(uint32_t order) { m_order = order; }
	uint32_t Order() const { return m_order; }
	void SetOwnerString3DID(const CVornicID& id) { m_owner = id; }
	CVornicID OwnerString3DID() const { return m_owner; }
	void SetGenerationMatrix(const CVornicMatrix& matrix) { m_generationMatrix = matrix; }
	CVornicMatrix GenerationMatrix() const { return m_generationMatrix; }
	void SetDeletedByGeneration(bool deleted) { m_deletedByGeneration = deleted; }
	bool DeletedByGeneration() const { return m_deletedByGeneration; }

	// A single character becomes a word ("Space", "New Line", "Tap") or "Letter 'c'" unless kept.
	void SetName(CVornicString text, bool keep);
	using CVornic3DObject::SetName;

private:
	wchar_t m_char = 0;
	uint32_t m_order = 0;
	bool m_deletedByGeneration = false;
	CVornicMatrix m_generationMatrix;
	CVornicID m_owner;
};

} // namespace Vornic
