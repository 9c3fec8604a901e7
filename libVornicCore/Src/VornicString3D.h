#pragma once

#include "VornicFont.h"
#include "VornicMatrix.h"
#include "VornicSceneNode.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Vornic
{

class CVornicChar3D;
class CVornicGeometry;
class CVornicMaterial;
class CVornicString3DInfo;

// A line of extruded text: its characters are child 3D character objects, one per letter, made
// from the glyphs of the installed text geometry generator. Surplus characters are retired
// rather than destroyed, so that their names and placements survive edits of the text.
class CVornicString3D : public CVornicSceneNode
{
public:
	static CVornicString3D* Create(CVornicDocument* document);

	CVornicString3D();
	~CVornicString3D() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;
	enumEntityType EntityType() const override { return eEntityType_STRING3D; }
	CVornicString EntityTypeName() override { return CVornicString(L"3DString"); }
	CVornicString3D* CreateDirectCopy(CVornicDocument* document, bool unused) const override;
	void CreateDirectResourcesCopy(CVornicDocument* document, unsigned int mask);

	void SetString(const CVornicString& text) { m_text = text; }
	CVornicString String(bool refill);
	void RefillString();
	void SetMaxOrder(uint32_t order) { m_maxOrder = order; }
	uint32_t MaxOrder() const { return m_maxOrder; }
	CVornicString3DInfo* String3DInfo() const;
	void SetString3DInfo(CVornicString3DInfo* settings);

	// These need settings.
	void SetFont(const CVornicFont& font);
	CVornicFont Font() const;
	void SetAspectRatio(double ratio);
	double AspectRatio() const;
	void SetDepth(double depth);
	double Depth() const;
	void SetIsLeftJustified(bool left);
	bool IsLeftJustified() const;
	void SetAlignment(int alignment);
	int Alignment() const;

	// The string's characters by order; retired ones too when asked.
	void CharOrders(std::map<uint32_t, CVornicChar3D*>& out, bool retired) const;
	bool RegenerateChars3D(CVornicMaterial* material);
	void FillString3D(std::vector<CVornicGeometry*>& geometries, std::vector<CVornicMatrix>& matrices,
		CVornicMaterial* material);
	void SynchronizeWith(CVornicString3D* other);

	// Re-points copied characters to the copied strings of the current tree copy.
	static void ChangeChars3DOwnerStrings3D(CVornicSceneNode* node);
	// String ID to the copy's ID, filled while a tree is copied.
	static std::map<CVornicID, CVornicID>& String3DIDsMap();
	// Settings to their copy, filled while resources are copied.
	static std::map<CVornicString3DInfo*, CVornicString3DInfo*>& String3DInfosMap();

private:
	CVornicChar3D* MakeChar();

	CVornicString m_text;
	uint32_t m_maxOrder = 0;
	CVornicID m_settings;
};

} // namespace Vornic
