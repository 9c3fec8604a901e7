#pragma once

#include "VornicEntity.h"
#include "VornicFont.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornicString3D;

// Settings shared by 3D strings: font, aspect ratio, extrusion depth and alignment, with the set
// of strings that use them.
class CVornicString3DInfo : public CVornicEntity
{
public:
	static CVornicString3DInfo* Create(CVornicDocument* document);

	CVornicString3DInfo();
	~CVornicString3DInfo() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	CVornicDataMembersManager* MakeCopy() override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;
	enumEntityType EntityType() const override { return eEntityType_STRING3D_INFO; }
	CVornicString EntityTypeName() override { return CVornicString(L"String3DInfo"); }

	// Null: the temporary document. The referencing set is not copied.
	CVornicString3DInfo* CreateCopy(CVornicDocument* document) const;

	void SetFont(const CVornicFont& font) { m_font = font; }
	CVornicFont Font() const { return m_font; }
	void SetAspectRatio(double ratio) { m_aspectRatio = ratio; }
	double AspectRatio() const { return m_aspectRatio; }
	// 0 or less is stored as 0.01.
	void SetDepth(double depth);
	double Depth() const { return m_depth; }
	void SetIsLeftJustified(bool left);
	bool IsLeftJustified() const { return m_alignment == 0; }
	// 0, 1 or 2; anything else is stored as 1.
	void SetAlignment(int alignment);
	int Alignment() const { return m_alignment; }

	void AddString3DToStrings3DReferencingThisString3DInfo(CVornicString3D* string);
	void RemoveString3DFromStrings3DReferencingThisString3DInfo(CVornicString3D* string);
	void ListStrings3DReferencingThisString3DInfo(std::vector<CVornicString3D*>& out, bool withDeleted) const;
	const std::set<CVornicID>& ReferencingStrings() const { return m_strings; }

private:
	std::set<CVornicID> m_strings;
	CVornicFont m_font;
	double m_aspectRatio = 1.0;
	double m_depth = 0.2;
	bool m_leftJustified = false;
	int m_alignment = 1;
};

} // namespace Vornic
