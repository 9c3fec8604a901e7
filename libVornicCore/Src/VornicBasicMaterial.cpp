/*
 * Supplies the defaults of the abstract material base, a factory by type name, a blend between two
 * materials and the typed archive record. The factory asks one shared list of registered
 * functions, so a kind has to be registered before its record is read, or at best its general
 * approximation survives. Materials travel as raw owning pointers, and local holders release them
 * on early returns. The handle class at the end puts a presence flag in front of the same typed
 * record.
 */
#include "VornicBasicMaterial.h"

#include "VornicArchiveBase.h"
#include "VornicBasicGeneralMaterial.h"
#include "VornicStructureDescription.h"

#include <memory>

namespace Vornic
{

namespace
{
constexpr unsigned int kApproximationStored = 10030;

// A function-local static is built on first use, so a registration made during static
// initialisation elsewhere finds a live list whatever the order of initialisation.
std::vector<CVornicBasicMaterial::CreationFunction>& MaterialCreationFunctions()
{
	static std::vector<CVornicBasicMaterial::CreationFunction> functions;
	return functions;
}

struct MaterialDeleter
{
	void operator()(CVornicBasicMaterial* material) const { CVornicBasicMaterial::Destroy(material); }
};
using MaterialHolder = std::unique_ptr<CVornicBasicMaterial, MaterialDeleter>;
} // namespace

CVornicBasicMaterial::CVornicBasicMaterial()
	: CVornicDataMembersManager(false)
{
}

CVornicBasicMaterial::CVornicBasicMaterial(const CVornicBasicMaterial& other) = default;

CVornicBasicMaterial::~CVornicBasicMaterial() = default;

bool CVornicBasicMaterial::ReadFromArchive(CVornicArchiveBase*)
{
	return true;
}

bool CVornicBasicMaterial::WriteIntoArchive(CVornicArchiveBase*)
{
	return true;
}

// The count query answers through SetMemberCountField, not through the return value. The base
// exposes no members, so other indices simply give null.
void* CVornicBasicMaterial::DataMemberSearch(int index, enumDataMemberType&, CVornicString&, bool)
{
	if (index == kCountQuery)
		SetMemberCountField(0);
	return nullptr;
}

void CVornicBasicMaterial::Clear()
{
}

CVornicBasicMaterial* CVornicBasicMaterial::Interpolate(CVornicBasicMaterial*, double, bool)
{
	// A copy, so that the caller may always release the result.
	return CreateCopy();
}

void CVornicBasicMaterial::Emulate(CVornicBasicGeneralMaterial*, bool, bool, bool)
{
}

void CVornicBasicMaterial::ListTextures(std::vector<CVornicTexture*>&, bool)
{
}

void CVornicBasicMaterial::SetDefaultTexture(CVornicTexture)
{
}

// The general material's name is tested first, so a registered function cannot take it over. The
// functions are asked in order of registration and the first non-null answer wins. They get a
// reference to the same string, so a change made by one is seen by the next.
CVornicBasicMaterial* CVornicBasicMaterial::CreateBasicMaterial(CVornicString typeName)
{
	if (typeName == CVornicString(L"CVornicGeneralMaterial"))
		return CVornicBasicGeneralMaterial::Create();
	for (CreationFunction function : MaterialCreationFunctions())
		if (CVornicBasicMaterial* material = function(typeName))
			return material;
	return nullptr;
}

void CVornicBasicMaterial::RegisterBasicMaterialCreationFunction(CreationFunction function)
{
	MaterialCreationFunctions().push_back(function);
}

void CVornicBasicMaterial::Destroy(CVornicBasicMaterial* material)
{
	delete material;
}

// Different kinds meet at a general material blended at a fixed 0.5 from both approximations. The
// first half of t runs from a to a copy of a that emulates this midway, the second from such a
// copy of b to b. For t = 0.25 the first leg is blended at 2 * 0.25 = 0.5, for t = 0.75 the second
// at 2 * 0.75 - 1 = 0.5. The caller owns the result.
CVornicBasicMaterial* CVornicBasicMaterial::Interpolate(CVornicBasicMaterial* a, CVornicBasicMaterial* b, double t)
{
	if (a == nullptr || b == nullptr)
		return nullptr;
	if (a->MaterialType() == b->MaterialType())
		return a->Interpolate(b, t, t < 0.5);
	MaterialHolder ga(a->ApproximateToVornicGeneralMaterial());
	MaterialHolder gb(b->ApproximateToVornicGeneralMaterial());
	if (!ga || !gb)
		return nullptr;
	MaterialHolder blended(ga->Interpolate(gb.get(), 0.5, true));
	auto* midway = dynamic_cast<CVornicBasicGeneralMaterial*>(blended.get());
	if (midway == nullptr)
		return nullptr;
	if (t == 0.5)
	{
		// At the exact middle no second blend is needed, and the result has a's kind.
		CVornicBasicMaterial* result = a->CreateCopy();
		result->Emulate(midway, false, true, false);
		return result;
	}
	if (t < 0.5)
	{
		MaterialHolder c(a->CreateCopy());
		c->Emulate(midway, false, true, false);
		return a->Interpolate(c.get(), 2.0 * t, true);
	}
	MaterialHolder c(b->CreateCopy());
	c->Emulate(midway, false, true, false);
	// The call is made on c, so b is the far end and false asks for its discrete values, just as
	// true asks for a's in the first half.
	return c->Interpolate(b, 2.0 * t - 1.0, false);
}

// ReadTypedBasicMaterial depends on this exact order. The approximation and the description
// precede the material so that a reader unable to create the kind already has a substitute and a
// way past the data.
bool WriteTypedBasicMaterial(CVornicArchiveBase* archive, CVornicBasicMaterial* material)
{
	CVornicString type = material->MaterialType();
	if (!archive->WriteString(type))
		return false;
	MaterialHolder approximation(material->ApproximateToVornicGeneralMaterial());
	if (!approximation || !approximation->ArchiveReadWrite(*archive))
		return false;
	std::unique_ptr<CVornicStructureDescription> description(CVornicStructureDescription::StructureDescription(material, archive->Version()));
	return description->WriteIntoArchive(archive) && material->ArchiveReadWrite(*archive);
}

bool ReadTypedBasicMaterial(CVornicArchiveBase* archive, CVornicBasicMaterial*& result)
{
	result = nullptr;
	CVornicString type;
	if (!archive->ReadString(&type))
		return false;
	// Both are read even when the kind turns out to be known, because they lie in the stream ahead
	// of the material.
	MaterialHolder approximation(CVornicBasicGeneralMaterial::Create());
	CVornicStructureDescription description;
	if (!approximation->ArchiveReadWrite(*archive) || !description.ReadFromArchive(archive))
		return false;
	MaterialHolder known(CVornicBasicMaterial::CreateBasicMaterial(type));
	if (known)
	{
		if (!known->ArchiveReadWrite(*archive))
			return false;
		// Until release the holder owns the material, so a failed read destroys it and result
		// stays null.
		result = known.release();
		return true;
	}
	// The data of an unknown kind must still be consumed, or whatever follows in the archive would
	// be read from the wrong position.
	if (!description.ReadDescripedStructureFromArchive(archive))
		return false;
	result = approximation.release();
	return true;
}

CVornicBasicMaterialPtr::CVornicBasicMaterialPtr()
	: CVornicDataMembersManager(false)
{
}

// Both handles then point at the same material; nothing is cloned.
CVornicBasicMaterialPtr::CVornicBasicMaterialPtr(const CVornicBasicMaterialPtr& other)
	: CVornicDataMembersManager(other), m_material(other.m_material)
{
}

CVornicBasicMaterialPtr& CVornicBasicMaterialPtr::operator=(const CVornicBasicMaterialPtr& other)
{
	if (this != &other)
	{
		CVornicDataMembersManager::operator=(other);
		m_material = other.m_material;
	}
	return *this;
}

CVornicBasicMaterialPtr::~CVornicBasicMaterialPtr() = default;

void* CVornicBasicMaterialPtr::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	// The base count is fetched with a local type and name, so the caller's stay untouched. The
	// material takes the index just after the base members: with two of them it is index 2, and
	// the count query stores 3.
	enumDataMemberType baseType = type;
	CVornicString baseName;
	CVornicDataMembersManager::DataMemberSearch(kCountQuery, baseType, baseName, false);
	const int base = MemberCountField();
	if (index == kCountQuery)
	{
		SetMemberCountField(base + 1);
		return nullptr;
	}
	if (index < base)
		return CVornicDataMembersManager::DataMemberSearch(index, type, name, update);
	if (index == base)
	{
		type = eDataMemberType_DataMembersManager;
		name = CVornicString(L"Basic Material");
		return m_material;
	}
	return nullptr;
}

bool CVornicBasicMaterialPtr::WriteIntoArchive(CVornicArchiveBase* archive)
{
	const bool present = m_material != nullptr;
	if (!archive->WriteBool(present))
		return false;
	return !present || WriteTypedBasicMaterial(archive, m_material);
}

bool CVornicBasicMaterialPtr::ReadFromArchive(CVornicArchiveBase* archive)
{
	CVornicBasicMaterial::Destroy(m_material);
	// Cleared right after the destroy, so a read that fails further down leaves null and not a
	// dangling pointer.
	m_material = nullptr;
	bool present = false;
	if (!archive->ReadBool(&present))
		return false;
	if (present)
	{
		// The layout follows the version of the archive being read, not the container's version of
		// the last scene file read: in a file read the two are equal, and an undo or memory archive
		// carries the version of the code that wrote it.
		if (archive->Version() >= kApproximationStored)
		{
			if (!ReadTypedBasicMaterial(archive, m_material))
				return false;
		}
		else
		{
			// Older records hold the name, an integer that is skipped, and the material. They
			// carry no approximation to fall back on, so an unknown kind fails the read.
			CVornicString type;
			unsigned int ignored = 0;
			if (!archive->ReadString(&type) || !archive->ReadInt(&ignored))
				return false;
			MaterialHolder material(CVornicBasicMaterial::CreateBasicMaterial(type));
			if (!material || !material->ArchiveReadWrite(*archive))
				return false;
			m_material = material.release();
		}
	}
	// A handle written without a material gets a general one on reading.
	if (m_material == nullptr)
		m_material = CVornicBasicGeneralMaterial::Create();
	return true;
}

} // namespace Vornic
