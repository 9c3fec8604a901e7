/*
 * Keeps a 3D text node whose glyphs are child characters, each with its own code, order number and
 * placement. RefillString rebuilds the cached string from these children, while RegenerateChars3D
 * goes the other way and fits the children to the cached string. Both rely on CharOrders, which
 * lists the characters by order number. Characters left over by a shorter text are retired, not
 * destroyed, and are taken up again when the text grows. Font, depth and alignment live in a
 * settings entity referenced by ID.
 */
#include "VornicString3D.h"

#include "Vornic3DTextGeometryGenerator.h"
#include "VornicArchiveBase.h"
#include "VornicChar3D.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicMaterial.h"
#include "VornicString3DInfo.h"
#include "VornicTransform.h"

#include <string>

namespace Vornic
{

CVornicString3D* CVornicString3D::Create(CVornicDocument* document)
{
	CVornicString3D* string = new CVornicString3D();
	string->Store(document);
	string->SetNodeType(eNodeType_ASSEMBLY);
	return string;
}

CVornicString3D::CVornicString3D() = default;
CVornicString3D::~CVornicString3D() = default;

// Filled by CreateDirectCopy and read by ChangeChars3DOwnerStrings3D, so its entries have to
// outlive a single call.
std::map<CVornicID, CVornicID>& CVornicString3D::String3DIDsMap()
{
	static std::map<CVornicID, CVornicID> map;
	return map;
}

std::map<CVornicString3DInfo*, CVornicString3DInfo*>& CVornicString3D::String3DInfosMap()
{
	static std::map<CVornicString3DInfo*, CVornicString3DInfo*> map;
	return map;
}

CVornicString CVornicString3D::String(bool refill)
{
	if (refill)
		RefillString();
	return m_text;
}

void CVornicString3D::RefillString()
{
	std::map<uint32_t, CVornicChar3D*> chars;
	CharOrders(chars, false);
	std::wstring text;
	for (const auto& entry : chars)
		text.push_back(entry.second->Char());
	m_text = CVornicString(text);
}

CVornicString3DInfo* CVornicString3D::String3DInfo() const
{
	return dynamic_cast<CVornicString3DInfo*>(m_settings.Entity());
}

void CVornicString3D::SetString3DInfo(CVornicString3DInfo* settings)
{
	if (CVornicString3DInfo* current = String3DInfo())
		current->RemoveString3DFromStrings3DReferencingThisString3DInfo(this);
	CVornicID id;
	if (settings != nullptr)
	{
		settings->AddString3DToStrings3DReferencingThisString3DInfo(this);
		id = settings->ID();
		CVornicDocument* temporary = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
		// A string outside the temporary document would otherwise refer to settings inside it, so
		// it gets a copy in its own document.
		if (Document() != temporary && settings->Document() == temporary)
			id = settings->CreateCopy(Document())->ID();
	}
	m_settings = id;
	m_settings.MarkAsDeleted(false, true);
}

void CVornicString3D::SetFont(const CVornicFont& font)
{
	if (CVornicString3DInfo* s = String3DInfo())
		s->SetFont(font);
}

CVornicFont CVornicString3D::Font() const
{
	CVornicString3DInfo* s = String3DInfo();
	return s != nullptr ? s->Font() : CVornicFont();
}

void CVornicString3D::SetAspectRatio(double ratio)
{
	if (CVornicString3DInfo* s = String3DInfo())
		s->SetAspectRatio(ratio);
}

double CVornicString3D::AspectRatio() const
{
	CVornicString3DInfo* s = String3DInfo();
	return s != nullptr ? s->AspectRatio() : 1.0;
}

void CVornicString3D::SetDepth(double depth)
{
	if (CVornicString3DInfo* s = String3DInfo())
		s->SetDepth(depth);
}

double CVornicString3D::Depth() const
{
	CVornicString3DInfo* s = String3DInfo();
	return s != nullptr ? s->Depth() : 0.2;
}

void CVornicString3D::SetIsLeftJustified(bool left)
{
	if (CVornicString3DInfo* s = String3DInfo())
		s->SetIsLeftJustified(left);
}

bool CVornicString3D::IsLeftJustified() const
{
	CVornicString3DInfo* s = String3DInfo();
	return s != nullptr && s->IsLeftJustified();
}

void CVornicString3D::SetAlignment(int alignment)
{
	if (CVornicString3DInfo* s = String3DInfo())
		s->SetAlignment(alignment);
}

int CVornicString3D::Alignment() const
{
	CVornicString3DInfo* s = String3DInfo();
	return s != nullptr ? s->Alignment() : 1;
}

// Collects the characters below this node in ascending order number. The owner test skips
// characters of other strings nested in the tree. With retired set, characters deleted by
// generation are included, but those deleted in another way stay out. Of two characters with the
// same number, the later one visited replaces the earlier.
void CVornicString3D::CharOrders(std::map<uint32_t, CVornicChar3D*>& out, bool retired) const
{
	out.clear();
	const std::vector<CVornicSceneNode*> nodes = ListAllChildrenTrees();
	const CVornicID own = ID();
	for (CVornicSceneNode* node : nodes)
	{
		auto* character = dynamic_cast<CVornicChar3D*>(node);
		if (character == nullptr || !(character->OwnerString3DID() == own))
			continue;
		if (character->IsDeleted() && !(retired && character->DeletedByGeneration()))
			continue;
		out[character->Order()] = character;
	}
}

bool CVornicString3D::RegenerateChars3D(CVornicMaterial* material)
{
	std::vector<CVornicGeometry*> geometries;
	std::vector<CVornicMatrix> matrices;
	if (!CVornic3DTextGeometryGenerator::getInstance()->Generate(m_text, String3DInfo(), geometries, matrices))
		return false;
	// FillString3D pairs geometries with characters by index, so a count other than one per
	// character ends here with the children untouched.
	if (geometries.size() != m_text.toStdWString().size())
		return false;
	FillString3D(geometries, matrices, material);
	return true;
}

CVornicChar3D* CVornicString3D::MakeChar()
{
	CVornicChar3D* character = CVornicChar3D::Create(Document());
	character->SetOwnerString3DID(ID());
	character->SetParent(this);
	character->SetOrder(++m_maxOrder);
	return character;
}

// Fits the children to n glyphs, reusing the lowest order numbers. With characters 1, 2 and 3, n =
// 2 retires the third; a later n = 4 revives it and creates number 4.
void CVornicString3D::FillString3D(std::vector<CVornicGeometry*>& geometries, std::vector<CVornicMatrix>& matrices,
	CVornicMaterial* material)
{
	const size_t n = matrices.size();
	std::map<uint32_t, CVornicChar3D*> chars;
	CharOrders(chars, true);
	size_t index = 0;
	for (auto& entry : chars)
	{
		if (index++ < n)
			continue;
		CVornicChar3D* surplus = entry.second;
		surplus->MarkAsDeleted(true);
		surplus->SetDeletedByGeneration(true);
		surplus->SetChar(0);
	}
	CVornicMaterial* shared = material;
	for (size_t k = chars.size(); k < n; ++k)
	{
		CVornicChar3D* character = MakeChar();
		character->SetLocalTransform(CVornicTransform::Create(Document()));
		if (shared == nullptr)
			shared = CVornicMaterial::Create(Document());
		character->SetMaterial(shared);
		character->SetDeletedByGeneration(false);
	}

	CharOrders(chars, true);
	const std::wstring text = m_text.toStdWString();
	size_t i = 0;
	for (auto& entry : chars)
	{
		if (i >= geometries.size() || i >= n)
			break;
		CVornicChar3D* character = entry.second;
		const wchar_t oldCode = character->Char();
		character->SetChar(i < text.size() ? text[i] : 0);
		const CVornicString oldName = character->Name();
		// Tests whether the old name was just the old letter, by setting that letter and
		// comparing. If so the name follows the new letter, so "A" becomes "B"; a name such as
		// "Logo" is put back. Code 0, as left on characters retired above, also takes the new
		// letter.
		character->SetName(CVornicString(std::wstring(1, oldCode)), false);
		if (oldCode == 0 || character->Name() == oldName)
			character->SetName(CVornicString(std::wstring(1, character->Char())), false);
		else
			character->SetName(oldName, true);

		// Keep what the user did to the character relative to its old glyph placement.
		CVornicTransform* transform = character->LocalTransform();
		const CVornicMatrix local = transform != nullptr ? transform->Matrix() : CVornicMatrix();
		const CVornicMatrix g0 = character->GenerationMatrix();
		const CVornicMatrix& g1 = matrices[i];
		ON_Xform h = g0.Xform();
		ON_Xform k = g1.Xform();
		// With the diagonal at 1, placements made of scale and translation keep just their
		// translation, so offset is the shift between the old and new place.
		for (int d = 0; d < 3; ++d)
		{
			h.m_xform[d][d] = 1.0;
			k.m_xform[d][d] = 1.0;
		}
		const CVornicMatrix offset = CVornicMatrix(h) * CVornicMatrix(k).Inverse();
		const CVornicMatrix uniformization = transform != nullptr ? transform->UniformizationMatrix() : CVornicMatrix();
		// local * g0.Inverse() is the user's change, and offset carries it to the new place. An
		// untouched glyph has local equal to g0 and lands on g1. With shifts along x of g0 = 2, g1
		// = 5 and local = 3, offset is -3 and the result is 3 + 3 - 2 - 3 + 5 = 6, again 1 past
		// the glyph's place.
		character->SetLocalMatrix(offset.Inverse() * local * g0.Inverse() * offset * g1);
		// The uniformization follows the glyph from its old placement to the new one.
		if (CVornicTransform* placed = character->LocalTransform())
			placed->SetUniformizationMatrix((uniformization.Inverse() * g0.Inverse() * g1).Inverse());
		character->SetGeometry(geometries[i]);
		character->SetTextureCoordinatesTable(nullptr);
		// Becomes g0 of the next run, so it is replaced only after the old matrix was used above.
		character->SetGenerationMatrix(g1);
		character->SetDeletedByGeneration(false);
		character->MarkAsDeleted(false);
		++i;
	}
}

// Pairs characters by rank, not by order number, and revives retired ones before making more. The
// cached text is not touched, so String(true) is needed to read the new one.
void CVornicString3D::SynchronizeWith(CVornicString3D* other)
{
	if (other == nullptr)
		return;
	std::map<uint32_t, CVornicChar3D*> own;
	std::map<uint32_t, CVornicChar3D*> theirs;
	CharOrders(own, true);
	other->CharOrders(theirs, false);
	size_t index = 0;
	for (auto& entry : own)
	{
		if (index++ < theirs.size())
			continue;
		entry.second->MarkAsDeleted(true);
		entry.second->SetDeletedByGeneration(true);
	}
	for (size_t k = own.size(); k < theirs.size(); ++k)
		MakeChar();
	SetName(other->Name());
	CharOrders(own, true);
	auto mine = own.begin();
	for (auto& entry : theirs)
	{
		if (mine == own.end())
			break;
		CVornicChar3D* character = mine->second;
		character->SynchronizeWith(entry.second);
		character->SetLocalTransform(entry.second->LocalTransform());
		character->SetDeletedByGeneration(false);
		character->MarkAsDeleted(false);
		++mine;
	}
}

CVornicString3D* CVornicString3D::CreateDirectCopy(CVornicDocument* document, bool) const
{
	CVornicString3D* copy = Create(document);
	copy->SetString3DInfo(String3DInfo());
	// No children are made here; the counter is taken over so that characters added later are
	// numbered behind the copied ones.
	copy->m_maxOrder = m_maxOrder;
	copy->SetName(Name());
	String3DIDsMap()[ID()] = copy->ID();
	return copy;
}

void CVornicString3D::CreateDirectResourcesCopy(CVornicDocument* document, unsigned int mask)
{
	CVornicString3DInfo* settings = String3DInfo();
	if ((mask & eEntityType_STRING3D_INFO) == 0 || settings == nullptr)
		return;
	auto& copies = String3DInfosMap();
	// Strings that shared settings go on sharing: the first one makes the copy and the others find
	// it in the map.
	auto found = copies.find(settings);
	if (found == copies.end())
		found = copies.emplace(settings, settings->CreateCopy(document)).first;
	SetString3DInfo(found->second);
}

// Has to run after the strings were copied, when the ID map is filled. A character whose owner is
// not in the map gets an empty ID, which cuts its tie to the old string.
void CVornicString3D::ChangeChars3DOwnerStrings3D(CVornicSceneNode* node)
{
	if (node == nullptr)
		return;
	std::vector<CVornicSceneNode*> nodes{node};
	const std::vector<CVornicSceneNode*> below = node->ListAllChildrenTrees();
	nodes.insert(nodes.end(), below.begin(), below.end());
	const auto& map = String3DIDsMap();
	for (CVornicSceneNode* each : nodes)
	{
		auto* character = dynamic_cast<CVornicChar3D*>(each);
		if (character == nullptr)
			continue;
		const auto found = map.find(character->OwnerString3DID());
		character->SetOwnerString3DID(found != map.end() ? found->second : CVornicID());
	}
}

// Adds four members behind the base ones: with a base count of 10, index 10 is the text and 11 to
// 13 are members 0 to 2 of the settings.
void* CVornicString3D::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	const int base = [this] {
		enumDataMemberType t = static_cast<enumDataMemberType>(0);
		CVornicString n;
		CVornicSceneNode::DataMemberSearch(kCountQuery, t, n, false);
		return MemberCountField();
	}();
	if (index == kCountQuery)
	{
		SetMemberCountField(base + 4);
		return nullptr;
	}
	if (index < base)
		return CVornicSceneNode::DataMemberSearch(index, type, name, update);
	if (index == base)
	{
		type = eDataMemberType_String;
		name = L"String";
		// A refill on update would overwrite text that the caller may have written through the
		// returned pointer.
		if (!update)
			RefillString();
		return &m_text;
	}
	if (index <= base + 3)
	{
		CVornicString3DInfo* settings = String3DInfo();
		return settings != nullptr ? settings->DataMemberSearch(index - base - 1, type, name, update) : nullptr;
	}
	return nullptr;
}

// The text is not written, since it can be rebuilt from the characters; ReadFromArchive has to
// read these fields in the same order.
bool CVornicString3D::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return CVornicSceneNode::WriteIntoArchive(archive) && archive->WriteInt(m_maxOrder) &&
		m_settings.WriteIntoArchive(archive);
}

bool CVornicString3D::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!CVornicSceneNode::ReadFromArchive(archive))
		return false;
	unsigned int order = 0;
	if (archive->Version() <= 10008)
	{
		// The old settings record has no settings entity to go to; it is consumed and dropped.
		CVornicFont font;
		double aspect = 0.0;
		double depth = 0.0;
		bool left = false;
		if (!font.ReadFromArchive(archive) || !archive->ReadDouble(&aspect) || !archive->ReadDouble(&depth) ||
			!archive->ReadInt(&order))
			return false;
		// Of the versions handled in this branch, just 10007 and 10008 carry this flag.
		if (archive->Version() >= 10007 && !archive->ReadBool(&left))
			return false;
		m_maxOrder = order;
		return true;
	}
	if (!archive->ReadInt(&order) || !m_settings.ReadFromArchive(archive))
		return false;
	m_maxOrder = order;
	return true;
}

} // namespace Vornic
