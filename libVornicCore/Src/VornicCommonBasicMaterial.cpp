/*
 * Implements the value store of a material: texture slots, colours, numbered scalar kinds,
 * physical values and switches, plus a second copy of the main values in m_emulation. Setters can
 * mirror a value into m_emulation, Emulate reads that copy from its source, and reading an archive
 * rebuilds it. ArchiveReadWrite serves both directions, so its sequence of calls is the stored
 * layout. Some texture accessors hand out a blank scratch texture for a switched-off slot unless
 * forced. Kind numbers tie defaults, ordering, archiving and copying together, so a change to one
 * kind has to be carried through all of them.
 */
#include "VornicCommonBasicMaterial.h"

#include "VornicArchiveBase.h"
#include "VornicBasicGeneralMaterial.h"
#include "VornicVariantDictionary.h"

#include <algorithm>
#include <cmath>

namespace Vornic
{

namespace
{
// Archive versions that ArchiveReadWrite tests. Below kFirstVersion a material has no data at all,
// kForcedSlots changes which texture is exchanged for a switched-off slot, and each of the others
// marks where a group of fields begins to be stored.
constexpr unsigned int kFirstVersion = 10251;
constexpr unsigned int kForcedSlots = 10317;
constexpr unsigned int kDisplacement = 12300;
constexpr unsigned int kPhysics = 10260;
constexpr unsigned int kStrengths = 10263;
constexpr unsigned int kLightDepthCap = 12000;
constexpr unsigned int kParameters = 12527;

// The position in this list is the index into m_kindColors, so kind 30 lives in m_kindColors[2].
// Reordering the list would attach the defaults in ResetValues to other kinds.
constexpr int kColorKinds[] = {22, 26, 30, 35, 37};

bool IsScalarKind(int kind)
{
	// The kinds listed here have no usable entry in m_scalars: 19 and 20 are triples with arrays
	// of their own, and 22, 26, 30, 35 and 37 are colours in m_kindColors. Parameter,
	// SetParameter, operator< and Emulate rely on this split.
	switch (kind)
	{
	case 0:
	case 7:
	case 9:
	case 11:
	case 12:
	case 19:
	case 20:
	case 22:
	case 26:
	case 30:
	case 35:
	case 37:
		return false;
	default:
		return kind > 0 && kind < CVornicCommonBasicMaterial::kScalarKinds;
	}
}

// Scratch textures handed out for disabled or unknown slots.
CVornicTexture& Scratch(int which)
{
	// One set serves all materials, so a reference from here is not tied to the material that
	// returned it. What a caller writes into it reaches no slot, and entries 0 to 4 are cleared
	// again the next time they are handed out.
	static CVornicTexture scratch[6];
	return scratch[which];
}

// Materials are ordered on values rounded to steps of 1e-9, so that values closer than that count
// as equal while equivalence stays transitive (ordered sets and maps need a strict weak order; a
// tolerance of 1e-9 would make a ~ b and b ~ c without a ~ c). NaN sorts last.
int DoubleOrder(double a, double b)
{
	// 0.5 and 0.5000000002 both round to 500000000 steps and compare equal. The cut lies at half
	// steps, so 1.4e-9 and 1.6e-9 become 1 and 2 and differ although they are closer than one
	// step.
	const double qa = std::round(a * 1e9);
	const double qb = std::round(b * 1e9);
	const bool nanA = std::isnan(qa);
	const bool nanB = std::isnan(qb);
	if (nanA || nanB)
		return nanA == nanB ? 0 : (nanA ? 1 : -1);
	return qa == qb ? 0 : (qa < qb ? -1 : 1);
}

// Red, green and blue, the components colour equality looks at.
int ColorOrder(const CVornicColor& a, const CVornicColor& b)
{
	if (int c = DoubleOrder(a.R(), b.R()))
		return c;
	if (int c = DoubleOrder(a.G(), b.G()))
		return c;
	return DoubleOrder(a.B(), b.B());
}

double Limit(double value, double low, double high)
{
	// NaN passes through unchanged, because both comparisons with it are false and std::max and
	// std::min then return their first argument.
	return std::min(std::max(value, low), high);
}

bool ReadWriteColor(CVornicArchiveBase& archive, CVornicColor& color)
{
	// The components go through locals, so a read that fails halfway leaves the colour as it was.
	// On success SetRGBA applies its scaling: a stored red of 2 comes back as 1, with green and
	// blue halved.
	double r = color.R(), g = color.G(), b = color.B(), a = color.A();
	if (!archive.ReadWrite(r) || !archive.ReadWrite(g) || !archive.ReadWrite(b) || !archive.ReadWrite(a))
		return false;
	color.SetRGBA(r, g, b, a);
	return true;
}
} // namespace

CVornicTexture CVornicCommonBasicMaterial::m_emulationReflectionTexture;

CVornicCommonBasicMaterial::CVornicCommonBasicMaterial()
{
	ResetValues();
}

CVornicCommonBasicMaterial::CVornicCommonBasicMaterial(const CVornicCommonBasicMaterial& other) = default;

CVornicCommonBasicMaterial::~CVornicCommonBasicMaterial() = default;

void CVornicCommonBasicMaterial::ResetValues()
{
	m_color = CVornicColor(0, 0, 0, 1);
	m_edgeColor = CVornicColor(0, 0, 0, 1);
	m_ambient = CVornicColor(0.01, 0.01, 0.01, 1);
	m_specular = CVornicColor(0.01, 0.01, 0.01, 1);
	m_emission = CVornicColor(0, 0, 0, 1);
	// The five entries follow kColorKinds, so these are the defaults of kinds 22, 26, 30, 35 and
	// 37 in that order.
	m_kindColors[0] = CVornicColor(0.951, 0.95, 0.95, 1);
	m_kindColors[1] = CVornicColor(1, 1, 1, 1);
	m_kindColors[2] = CVornicColor(1, 1, 1, 1);
	m_kindColors[3] = CVornicColor(1, 1, 1, 1);
	m_kindColors[4] = CVornicColor(0.5, 0.5, 1, 1);
	// The fill has to come first: it gives each scalar 1.0, and the lines below replace just those
	// with another default. Alpha and the two map strengths, for example, stay at 1.0.
	std::fill(std::begin(m_scalars), std::end(m_scalars), 1.0);
	m_scalars[eRoughness] = 0.5;
	m_scalars[eMetalness] = 0.5;
	m_scalars[eReflectivity] = 0.3;
	m_scalars[eIndexOfRefraction] = 1.45;
	m_scalars[18] = 0.0;
	m_scalars[21] = 0.0;
	m_scalars[23] = 0.1;
	m_scalars[24] = 0.1;
	m_scalars[25] = 0.01;
	m_scalars[27] = 0.1;
	m_scalars[31] = 0.1;
	m_scalars[32] = 0.6;
	m_scalars[33] = 0.05;
	m_scalars[34] = 0.45;
	m_scalars[36] = 0.6;
	m_scalars[38] = 0.0;
	const double kind19[] = {1.768, 1.015192, 0.72122};
	const double kind20[] = {7.9819, 6.6273, 5.7556};
	std::copy(std::begin(kind19), std::end(kind19), m_kind19);
	std::copy(std::begin(kind20), std::end(kind20), m_kind20);
	for (CVornicTexture& texture : m_textures)
		texture.Clear();
	m_emulation = Emulation();
	m_density = 1000.0;
	m_restitution = 0.4;
	m_staticFriction = 0.5;
}

void CVornicCommonBasicMaterial::Clear()
{
	ResetValues();
}

void CVornicCommonBasicMaterial::EnforceColorLimits()
{
	m_color.EnforceColorLimits();
	m_edgeColor.EnforceColorLimits();
}

CVornicColor& CVornicCommonBasicMaterial::KindColor(int kind)
{
	for (int i = 0; i < 5; ++i)
		if (kColorKinds[i] == kind)
			return m_kindColors[i];
	// A kind that is not in the list yields the colour of kind 22, so the result always refers to
	// a real member, and a write through it would change that colour.
	return m_kindColors[0];
}

const CVornicColor& CVornicCommonBasicMaterial::KindColor(int kind) const
{
	// The cast lets both overloads share one lookup. The other overload only searches and changes
	// nothing, so a const material stays unchanged.
	return const_cast<CVornicCommonBasicMaterial*>(this)->KindColor(kind);
}

double CVornicCommonBasicMaterial::Parameter(int kind) const
{
	// Zero is also the answer for a kind that is not a scalar, so a caller cannot tell it from a
	// stored 0.0.
	return IsScalarKind(kind) ? m_scalars[kind] : 0.0;
}

void CVornicCommonBasicMaterial::SetParameter(int kind, double value)
{
	// Other kinds are ignored without notice. The value is stored without limits and is not
	// mirrored into m_emulation, unlike the "Alpha" key of ParameterChanged.
	if (IsScalarKind(kind))
		m_scalars[kind] = value;
}

void CVornicCommonBasicMaterial::SetArchivedFlags(bool a, bool b)
{
	m_flagA = a;
	m_flagB = b;
}

CVornicTexture& CVornicCommonBasicMaterial::Texture(enumTextureType type, bool force)
{
	// With force the stored texture is returned whatever its switch says. Without it a
	// switched-off colour, bump, normal, opacity or roughness slot yields an empty scratch
	// texture, which keeps the stored one intact for when the slot is enabled again.
	switch (type)
	{
	case eTextureType_BUMP:
		return BumpTexture(force);
	case eTextureType_NORMAL:
		return NormalMap(force);
	case eTextureType_OPACITY:
		return OpacityMap(force);
	case eTextureType_ROUGHNESS:
		return RoughnessMap(force);
	case eTextureType_COLOR:
		if (force || m_switches[2])
			return m_textures[1];
		Scratch(0).Clear();
		return Scratch(0);
	default:
		// The remaining slots are returned as stored, and neither force nor a switch has a say in
		// it.
		if (type >= 5 && type <= 15)
			return m_textures[type];
		return Scratch(5);
	}
}

CVornicTexture& CVornicCommonBasicMaterial::BumpTexture(bool force)
{
	if (force || m_switches[3])
		return m_textures[eTextureType_BUMP];
	// Clearing on each call matters because the scratch texture is shared and an earlier caller
	// may have written into it.
	Scratch(1).Clear();
	return Scratch(1);
}

CVornicTexture& CVornicCommonBasicMaterial::NormalMap(bool force)
{
	if (force || m_switches[4])
		return m_textures[eTextureType_NORMAL];
	Scratch(2).Clear();
	return Scratch(2);
}

CVornicTexture& CVornicCommonBasicMaterial::OpacityMap(bool force)
{
	if (force || m_switches[5])
		return m_textures[eTextureType_OPACITY];
	Scratch(3).Clear();
	return Scratch(3);
}

CVornicTexture& CVornicCommonBasicMaterial::RoughnessMap(bool force)
{
	if (force || m_switches[7])
		return m_textures[eTextureType_ROUGHNESS];
	Scratch(4).Clear();
	return Scratch(4);
}

const CVornicTexture* CVornicCommonBasicMaterial::Slot(int type) const
{
	// Gives the stored texture without looking at the switches. Slots count from 1, so 0 yields
	// null like a number above 15.
	return type >= 1 && type <= 15 ? &m_textures[type] : nullptr;
}

void CVornicCommonBasicMaterial::SetTexture(const CVornicTexture& texture, enumTextureType type)
{
	if (type < 1 || type > 15)
		return;
	m_textures[type] = texture;
	// Emulate takes the reflection map from the source's m_emulation and not from its slot, so the
	// two are kept equal here.
	if (type == eTextureType_REFLECTION)
		m_emulation.reflectionMap = texture;
}

void CVornicCommonBasicMaterial::SetTexture(CVornicString filename, enumTextureType type)
{
	if (type < 1 || type > 15)
		return;
	m_textures[type].SetFilename(filename, false);
	if (type == eTextureType_REFLECTION)
		m_emulation.reflectionMap.SetFilename(filename, false);
}

void CVornicCommonBasicMaterial::SetEnabled(enumTextureType type, bool enabled)
{
	// The switch of a slot sits one place above its type: type 1 controls m_switches[2], which
	// Texture tests for the colour slot. Types from 7 up have no switch and are ignored.
	// m_switches[1] cannot be reached from here; it decides whether the writer stores the real
	// alpha.
	if (type >= 1 && type <= 6)
		m_switches[type + 1] = enabled;
}

bool CVornicCommonBasicMaterial::IsEnabled(enumTextureType type) const
{
	// Types without a switch report false, even though Texture still returns their stored texture.
	return type >= 1 && type <= 6 && m_switches[type + 1];
}

bool CVornicCommonBasicMaterial::IsTextureExist(enumTextureType type) const
{
	// The stored texture counts even when its slot is switched off, so this can be true while the
	// accessor hands out an empty one.
	return type >= 1 && type <= 15 && !m_textures[type].IsEmpty();
}

void CVornicCommonBasicMaterial::SetBumpTexture(const CVornicTexture& texture)
{
	m_textures[eTextureType_BUMP] = texture;
}

void CVornicCommonBasicMaterial::SetEnvironmentReflectionTexture(const CVornicTexture& texture, bool alsoEmulation)
{
	m_textures[eTextureType_REFLECTION] = texture;
	// Without the mirror the slot and the emulation differ, and a material that later emulates
	// this one receives the emulation's map.
	if (alsoEmulation)
		m_emulation.reflectionMap = texture;
}

void CVornicCommonBasicMaterial::SetDefaultTexture(CVornicTexture texture)
{
	m_textures[eTextureType_COLOR] = texture;
}

void CVornicCommonBasicMaterial::SetColor(const CVornicColor& color, bool alsoEmulation)
{
	m_color = color;
	// The mirrored copy is the one Emulate reads. With alsoEmulation false the new colour is used
	// by this material but not passed on to one that emulates it. The three setters below work the
	// same way.
	if (alsoEmulation)
		m_emulation.color = color;
}

void CVornicCommonBasicMaterial::SetSpecular(const CVornicColor& color, bool alsoEmulation)
{
	m_specular = color;
	if (alsoEmulation)
		m_emulation.specular = color;
}

void CVornicCommonBasicMaterial::SetEmission(const CVornicColor& color, bool alsoEmulation)
{
	m_emission = color;
	if (alsoEmulation)
		m_emulation.emission = color;
}

void CVornicCommonBasicMaterial::SetAmbient(const CVornicColor& color, bool alsoEmulation)
{
	m_ambient = color;
	if (alsoEmulation)
		m_emulation.ambient = color;
}

void* CVornicCommonBasicMaterial::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	// The number of members in one texture sets the whole index layout, and it is determined once
	// on the first call. With M = 10 the bump map takes 0-9 and its strength 10, opacity 11-20,
	// normal 21-30 and its strength 31, colour 32, the colour texture 33-42, and the single
	// entries 43-47.
	static const int M = CVornicTexture().DataMembersCount();
	if (index == kCountQuery)
	{
		// Four textures of M members each and eight single entries; with M = 10 that is 48, so the
		// last index is 47. An added entry must raise this count.
		SetMemberCountField(4 * M + 8);
		return nullptr;
	}
	// The texture resolves the inner index and sets type and name itself. The prefix is added
	// afterwards, because otherwise four textures would offer members with the same names.
	auto nested = [&](CVornicTexture& texture, int inner, const wchar_t* prefix) -> void* {
		void* member = texture.DataMember(inner, &type, &name, update);
		name = CVornicString(prefix) + name;
		return member;
	};
	if (index >= 0 && index < M)
		return nested(m_textures[eTextureType_BUMP], index, L"Bump Map ");
	if (index == M)
	{
		type = eDataMemberType_Double;
		name = CVornicString(L"Bump Map Strength");
		return &m_scalars[eBumpStrength];
	}
	if (index > M && index <= 2 * M)
		return nested(m_textures[eTextureType_OPACITY], index - M - 1, L"Opacity Map ");
	if (index > 2 * M && index <= 3 * M)
		return nested(m_textures[eTextureType_NORMAL], index - 2 * M - 1, L"Normal Map ");
	if (index == 3 * M + 1)
	{
		type = eDataMemberType_Double;
		name = CVornicString(L"Normal Map Strength");
		return &m_scalars[eNormalMapStrength];
	}
	if (index == 3 * M + 2)
	{
		type = eDataMemberType_Color;
		name = CVornicString(L"Color");
		// The pointer leads to the member itself, so a write through it bypasses SetColor and does
		// not reach m_emulation.
		return &m_color;
	}
	if (index > 3 * M + 2 && index <= 4 * M + 2)
		return nested(m_textures[eTextureType_COLOR], index - 3 * M - 3, L"Texture ");
	if (index == 4 * M + 3)
	{
		type = eDataMemberType_Double;
		name = CVornicString(L"Alpha");
		return &m_scalars[eAlpha];
	}
	if (index == 4 * M + 4)
	{
		type = eDataMemberType_Color;
		name = CVornicString(L"Edge Color");
		return &m_edgeColor;
	}
	if (index == 4 * M + 5)
	{
		type = eDataMemberType_Double;
		name = CVornicString(L"Edge Thickness");
		return &m_scalars[eEdgeThickness];
	}
	if (index == 4 * M + 6)
	{
		type = eDataMemberType_Bool;
		name = CVornicString(L"Material Enable Light Depth Cap");
		return &m_lightDepthCap;
	}
	if (index == 4 * M + 7)
	{
		// The displacement map as a whole, as a nested manager.
		type = eDataMemberType_DataMembersManager;
		name = CVornicString(L"Displacement Map");
		return static_cast<CVornicDataMembersManager*>(&m_textures[eTextureType_DISPLACEMENT]);
	}
	// An index outside the layout gives null and leaves type and name untouched.
	return nullptr;
}

void CVornicCommonBasicMaterial::ParameterChanged(CVornicString key, CVornicVariantValue& value)
{
	// Each key picks the member whose type decides which Get is called. A key that matches none of
	// the branches changes nothing.
	auto texture = [&](int slot) { value.Get(m_textures[slot]); };
	auto scalar = [&](double& target) { value.Get(target); };
	if (key == L"BumpTexture")
		texture(eTextureType_BUMP);
	else if (key == L"BumpStrength")
		scalar(m_scalars[eBumpStrength]);
	else if (key == L"NormalMap")
		texture(eTextureType_NORMAL);
	else if (key == L"NormalMapStrength")
		scalar(m_scalars[eNormalMapStrength]);
	else if (key == L"OpacityMap")
		texture(eTextureType_OPACITY);
	else if (key == L"Texture")
		texture(eTextureType_COLOR);
	else if (key == L"Color")
	{
		value.Get(m_color);
		// The value is already in m_color; this call is made for its second effect, the copy into
		// m_emulation.
		SetColor(m_color, true);
	}
	else if (key == L"Alpha")
	{
		// The local is needed so that the limit is applied before anything is stored: 1.7 ends up
		// as 1.0 in both the scalar and the emulation. When Get fails, neither is touched.
		double alpha = m_scalars[eAlpha];
		if (value.Get(alpha))
		{
			alpha = Limit(alpha, 0.0, 1.0);
			m_scalars[eAlpha] = alpha;
			m_emulation.alpha = alpha;
		}
	}
	else if (key == L"EdgeColor")
		value.Get(m_edgeColor);
	else if (key == L"EdgeThickness")
		scalar(m_scalars[eEdgeThickness]);
	else if (key == L"Density")
		scalar(m_density);
	else if (key == L"StaticFriction")
		scalar(m_staticFriction);
	else if (key == L"Restitution")
		scalar(m_restitution);
	else if (key == L"Material Enable Light Depth Cap")
		value.Get(m_lightDepthCap);
	else if (key == L"DisplacementMap")
		texture(eTextureType_DISPLACEMENT);
	else if (key == L"RoughnessMap")
		texture(eTextureType_ROUGHNESS);
}

bool CVornicCommonBasicMaterial::operator<(const CVornicCommonBasicMaterial& other) const
{
	// The first difference decides, and a later field counts only when all earlier ones are equal.
	// The switches, both flags, the light depth cap and m_emulation take no part, so materials
	// that differ only there are equivalent in an ordered set or map.
	static const int kSlotOrder[] = {1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15};
	for (int slot : kSlotOrder)
		if (!(m_textures[slot] == other.m_textures[slot]))
			return m_textures[slot] < other.m_textures[slot];
	if (int c = ColorOrder(m_color, other.m_color))
		return c < 0;
	for (int kind : {1, 2, 3, 4, 5, 6})
		if (int c = DoubleOrder(m_scalars[kind], other.m_scalars[kind]))
			return c < 0;
	if (int c = ColorOrder(m_edgeColor, other.m_edgeColor))
		return c < 0;
	if (int c = DoubleOrder(m_scalars[8], other.m_scalars[8]))
		return c < 0;
	if (int c = ColorOrder(m_ambient, other.m_ambient))
		return c < 0;
	if (int c = DoubleOrder(m_scalars[10], other.m_scalars[10]))
		return c < 0;
	if (int c = ColorOrder(m_specular, other.m_specular))
		return c < 0;
	if (int c = ColorOrder(m_emission, other.m_emission))
		return c < 0;
	for (int kind = 13; kind <= 38; ++kind)
	{
		// Each kind is compared by the way it is stored: 19 and 20 value by value up to the first
		// difference, scalars directly, and the rest, such as 22, as colours without alpha.
		int c = 0;
		if (kind == 19 || kind == 20)
		{
			const double* mine = kind == 19 ? m_kind19 : m_kind20;
			const double* theirs = kind == 19 ? other.m_kind19 : other.m_kind20;
			for (int i = 0; i < 3 && c == 0; ++i)
				c = DoubleOrder(mine[i], theirs[i]);
		}
		else if (IsScalarKind(kind))
			c = DoubleOrder(m_scalars[kind], other.m_scalars[kind]);
		else
			c = ColorOrder(KindColor(kind), other.KindColor(kind));
		if (c != 0)
			return c < 0;
	}
	for (auto [mine, theirs] : {std::pair{m_density, other.m_density}, std::pair{m_restitution, other.m_restitution},
			 std::pair{m_staticFriction, other.m_staticFriction}})
		if (int c = DoubleOrder(mine, theirs))
			return c < 0;
	return false;
}

bool CVornicCommonBasicMaterial::ArchiveKinds(CVornicArchiveBase& a)
{
	double* s = m_scalars;
	// The order of these calls is the stored order, and it follows the kind numbers except for the
	// two flags, which sit on either side of kind 18. Moving a call would make existing archives
	// read into the wrong members. The chain stops at the first call that fails.
	if (!a.ReadWrite(s[eRoughness]) || !a.ReadWrite(s[eMetalness]) || !a.ReadWrite(s[eDisplacementScalar]) || !ReadWriteColor(a, m_ambient) ||
		!a.ReadWrite(s[10]) || !ReadWriteColor(a, m_specular) || !ReadWriteColor(a, m_emission) || !a.ReadWrite(s[13]) || !a.ReadWrite(s[14]) ||
		!a.ReadWrite(s[eReflectivity]) || !a.ReadWrite(s[16]) || !a.ReadWrite(s[eIndexOfRefraction]) || !a.ReadWrite(m_flagB) ||
		!a.ReadWrite(s[18]) || !a.ReadWrite(m_flagA))
		return false;
	for (double& v : m_kind19)
		if (!a.ReadWrite(v))
			return false;
	for (double& v : m_kind20)
		if (!a.ReadWrite(v))
			return false;
	return a.ReadWrite(s[21]) && ReadWriteColor(a, KindColor(22)) && a.ReadWrite(s[23]) && a.ReadWrite(s[24]) && a.ReadWrite(s[25]) &&
		ReadWriteColor(a, KindColor(26)) && a.ReadWrite(s[27]) && a.ReadWrite(s[28]) && a.ReadWrite(s[29]) && ReadWriteColor(a, KindColor(30)) &&
		a.ReadWrite(s[31]) && a.ReadWrite(s[32]) && a.ReadWrite(s[33]) && a.ReadWrite(s[34]) && ReadWriteColor(a, KindColor(35)) &&
		a.ReadWrite(s[36]) && ReadWriteColor(a, KindColor(37)) && a.ReadWrite(s[38]);
}

bool CVornicCommonBasicMaterial::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	const unsigned int v = archive.Version();
	// Having no data at this version is a success, not a failure. The version is tested before
	// OnBegin because CVornicCheckVersionArchive takes the call to OnBegin as proof that the
	// material is supported.
	if (v < kFirstVersion || !archive.OnBegin())
		return true;
	if (!CVornicArchivable::ArchiveReadWrite(archive))
		return false;
	// Before version 10317 a switched-off slot exchanges an empty scratch texture: the writer
	// stores a blank, and the reader still consumes the entry but drops it, which keeps the fields
	// behind it aligned. From that version on the stored textures are exchanged whatever the
	// switches say.
	const bool forced = v >= kForcedSlots;
	if (!archive.ReadWrite(BumpTexture(forced)) || !archive.ReadWrite(NormalMap(forced)) || !archive.ReadWrite(OpacityMap(forced)))
		return false;
	if (!ReadWriteColor(archive, m_edgeColor) || !archive.ReadWrite(m_scalars[eEdgeThickness]) || !ReadWriteColor(archive, m_color))
		return false;
	if (!archive.ReadWrite(Texture(eTextureType_COLOR, forced)))
		return false;
	// A writer stores 1.0 when the alpha switch is off. An alpha of 0.4 then goes out as 1.0,
	// while the member keeps 0.4.
	double alpha = archive.IsReaderArchive() || m_switches[1] ? m_scalars[eAlpha] : 1.0;
	if (!archive.ReadWrite(alpha))
		return false;
	// The position in the stream is independent of the version: this texture lies before the
	// physical values although their version is the lower one.
	if (v >= kDisplacement && !archive.ReadWrite(m_textures[eTextureType_DISPLACEMENT]))
		return false;
	// Only a reader takes the local back. A writer doing so would replace the real alpha with the
	// 1.0 written for a switched-off one.
	if (archive.IsReaderArchive())
		m_scalars[eAlpha] = alpha;
	if (v >= kPhysics && (!archive.ReadWrite(m_density) || !archive.ReadWrite(m_restitution) || !archive.ReadWrite(m_staticFriction)))
		return false;
	if (v >= kStrengths && (!archive.ReadWrite(m_scalars[eBumpStrength]) || !archive.ReadWrite(m_scalars[eNormalMapStrength])))
		return false;
	// An archive older than this version does not hold the flag, so reading one gives false and
	// not whatever the material held before.
	if (v >= kLightDepthCap)
	{
		if (!archive.ReadWrite(m_lightDepthCap))
			return false;
	}
	else
		m_lightDepthCap = false;
	if (v >= kParameters)
	{
		// The slot is always forced at this point, since kParameters is higher than kForcedSlots.
		if (!archive.ReadWrite(RoughnessMap(forced)))
			return false;
		// Slot 5 is left out because the displacement map has already been exchanged above.
		for (int slot : {7, 8, 9, 10, 11, 12, 13, 14, 15})
			if (!archive.ReadWrite(m_textures[slot]))
				return false;
		if (!ArchiveKinds(archive))
			return false;
	}
	if (archive.IsReaderArchive())
	{
		// The emulation has no entry of its own in the archive. It is rebuilt from the main
		// values, so a difference between the two does not survive writing and reading.
		m_emulation.color = m_color;
		m_emulation.alpha = m_scalars[eAlpha];
		m_emulation.ambient = m_ambient;
		m_emulation.specular = m_specular;
		m_emulation.emission = m_emission;
		m_emulation.reflectivity = m_scalars[eReflectivity];
		m_emulation.reflectionMap = m_textures[eTextureType_REFLECTION];
		m_emulation.metalness = m_scalars[eMetalness];
		m_emulation.roughness = m_scalars[eRoughness];
	}
	return true;
}

void CVornicCommonBasicMaterial::Emulate(CVornicBasicGeneralMaterial* source, bool texturesOnly, bool enabledTexturesOnly, bool)
{
	if (source == nullptr || source == this)
		return;
	// With enabledTexturesOnly the source's switched-off slots arrive here as empty textures and
	// replace what this material had. The switches of this material stay as they are.
	const bool force = !enabledTexturesOnly;
	m_textures[eTextureType_COLOR] = source->Texture(eTextureType_COLOR, force);
	m_textures[eTextureType_BUMP] = source->BumpTexture(force);
	m_textures[eTextureType_NORMAL] = source->NormalMap(force);
	m_textures[eTextureType_OPACITY] = source->OpacityMap(force);
	m_textures[eTextureType_ROUGHNESS] = source->RoughnessMap(force);
	// These slots are copied as stored. Slot 12 is missing from the list because the reflection
	// map comes from the source's emulation just below.
	for (int slot : {5, 7, 8, 9, 10, 11, 13, 14, 15})
		m_textures[slot] = source->m_textures[slot];
	m_emulation.reflectionMap = source->m_emulation.reflectionMap;
	m_textures[eTextureType_REFLECTION] = m_emulation.reflectionMap;
	if (texturesOnly)
		return;
	const Emulation& e = source->m_emulation;
	m_scalars[eBumpStrength] = source->m_scalars[eBumpStrength];
	m_scalars[eNormalMapStrength] = source->m_scalars[eNormalMapStrength];
	// From here on, values that exist in both sets are taken from the source's emulation and
	// written to both of ours. A source whose colour was set to red without the mirror, with black
	// left in its emulation, gives black here.
	m_scalars[eAlpha] = m_emulation.alpha = e.alpha;
	m_edgeColor = source->m_edgeColor;
	m_scalars[eEdgeThickness] = source->m_scalars[eEdgeThickness];
	m_color = m_emulation.color = e.color;
	m_density = source->m_density;
	m_restitution = source->m_restitution;
	m_staticFriction = source->m_staticFriction;
	m_lightDepthCap = source->m_lightDepthCap;
	m_scalars[eRoughness] = m_emulation.roughness = e.roughness;
	m_scalars[eMetalness] = m_emulation.metalness = e.metalness;
	m_scalars[eDisplacementScalar] = source->m_scalars[eDisplacementScalar];
	m_ambient = m_emulation.ambient = e.ambient;
	m_scalars[10] = source->m_scalars[10];
	m_specular = m_emulation.specular = e.specular;
	m_emission = m_emulation.emission = e.emission;
	m_scalars[13] = source->m_scalars[13];
	m_scalars[14] = source->m_scalars[14];
	m_scalars[eReflectivity] = m_emulation.reflectivity = e.reflectivity;
	m_flagB = source->m_flagB;
	// Triples and colours are skipped by the test and copied as whole arrays after the loop.
	for (int kind = 16; kind <= 38; ++kind)
		if (IsScalarKind(kind))
			m_scalars[kind] = source->m_scalars[kind];
	std::copy(std::begin(source->m_kind19), std::end(source->m_kind19), m_kind19);
	std::copy(std::begin(source->m_kind20), std::end(source->m_kind20), m_kind20);
	std::copy(std::begin(source->m_kindColors), std::end(source->m_kindColors), m_kindColors);
}

CVornicBasicGeneralMaterial* CVornicCommonBasicMaterial::ApproximateToVornicGeneralMaterial() const
{
	return ApproximateToVornicGeneralMaterial(CVornicBasicGeneralMaterial::Create());
}

CVornicBasicGeneralMaterial* CVornicCommonBasicMaterial::ApproximateToVornicGeneralMaterial(CVornicBasicGeneralMaterial* g) const
{
	if (g == nullptr)
		return nullptr;
	// The textures are copied directly from the slots, so switched-off ones come along too; the
	// switches that hide them follow further down. Slot 12 is set near the end.
	for (int slot : {1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11, 13, 14, 15})
		g->m_textures[slot] = m_textures[slot];
	// Strengths have a lower bound only: -0.5 becomes 0, while 3 stays 3.
	g->m_scalars[eBumpStrength] = std::max(m_scalars[eBumpStrength], 0.0);
	g->m_scalars[eNormalMapStrength] = std::max(m_scalars[eNormalMapStrength], 0.0);
	g->m_edgeColor = m_edgeColor;
	g->m_scalars[eEdgeThickness] = m_scalars[eEdgeThickness];
	// A physical value out of range is not limited but skipped, so the target keeps its own. A
	// density of 0 is skipped, whereas 0 is accepted for restitution and friction.
	if (m_density > 0)
		g->m_density = m_density;
	if (m_restitution >= 0)
		g->m_restitution = m_restitution;
	if (m_staticFriction >= 0)
		g->m_staticFriction = m_staticFriction;
	g->m_lightDepthCap = m_lightDepthCap;
	g->m_scalars[eDisplacementScalar] = std::max(m_scalars[eDisplacementScalar], 0.0);
	g->m_scalars[10] = std::max(m_scalars[10], 0.0);
	g->m_scalars[13] = Limit(m_scalars[13], 0, 100);
	g->m_scalars[14] = Limit(m_scalars[14], 0, 100);
	g->m_flagB = m_flagB;
	// Here the lower bound is 1, so 0.5 is raised to 1 and 12 is lowered to 10.
	g->m_scalars[16] = Limit(m_scalars[16], 1, 10);
	g->m_scalars[eIndexOfRefraction] = Limit(m_scalars[eIndexOfRefraction], 1, 10);
	g->m_scalars[18] = Limit(m_scalars[18], 0, 1);
	for (int i = 0; i < 3; ++i)
	{
		g->m_kind19[i] = Limit(m_kind19[i], 0, 10);
		g->m_kind20[i] = Limit(m_kind20[i], 0, 10);
	}
	g->m_scalars[21] = Limit(m_scalars[21], 0, 1);
	g->m_scalars[23] = Limit(m_scalars[23], 0, 10);
	g->m_scalars[24] = Limit(m_scalars[24], 0, 10);
	g->m_scalars[25] = Limit(m_scalars[25], 0, 1);
	for (int kind : {27, 28, 29, 31, 32, 33, 34, 36, 38})
		g->m_scalars[kind] = Limit(m_scalars[kind], 0, 1);
	std::copy(std::begin(m_kindColors), std::end(m_kindColors), g->m_kindColors);
	std::copy(std::begin(m_switches), std::end(m_switches), g->m_switches);
	// Both sets of values are carried over separately, each with its own limits, so a difference
	// between emulation and main values is kept. This is unlike Emulate, which makes them equal.
	const Emulation& e = m_emulation;
	g->m_emulation.color = e.color;
	g->m_emulation.alpha = Limit(e.alpha, 0, 1);
	g->m_emulation.ambient = e.ambient;
	g->m_emulation.specular = e.specular;
	g->m_emulation.emission = e.emission;
	g->m_emulation.reflectivity = Limit(e.reflectivity, 0, 1);
	g->m_emulation.reflectionMap = e.reflectionMap;
	g->m_emulation.metalness = Limit(e.metalness, 0, 1);
	g->m_emulation.roughness = Limit(e.roughness, 0, 1);
	g->m_color = m_color;
	g->m_scalars[eAlpha] = Limit(m_scalars[eAlpha], 0, 1);
	g->m_ambient = m_ambient;
	g->m_specular = m_specular;
	g->m_emission = m_emission;
	g->m_scalars[eReflectivity] = Limit(m_scalars[eReflectivity], 0, 1);
	g->m_textures[eTextureType_REFLECTION] = m_textures[eTextureType_REFLECTION];
	g->m_scalars[eMetalness] = Limit(m_scalars[eMetalness], 0, 1);
	g->m_scalars[eRoughness] = Limit(m_scalars[eRoughness], 0, 1);
	return g;
}

void CVornicCommonBasicMaterial::ListTextures(std::vector<CVornicTexture*>& out, bool includeEmpty)
{
	for (int slot : {2, 4, 3, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
	{
		// The roughness map is judged through its switch: when switched off, the cleared scratch
		// texture is tested in its place. The other slots are judged by their stored texture
		// alone.
		const bool empty = slot == eTextureType_ROUGHNESS ? RoughnessMap(false).IsEmpty() : m_textures[slot].IsEmpty();
		if (includeEmpty || !empty)
			out.push_back(&m_textures[slot]);
	}
}

CVornicCommonBasicMaterial* CVornicCommonBasicMaterial::PerformInterpolate(
	CVornicCommonBasicMaterial* target, CVornicBasicMaterial* other, double t, bool takeFromThis)
{
	// The cast also yields null for a null argument, so a missing or different kind of material
	// ends the call before the target is touched.
	auto* b = dynamic_cast<CVornicCommonBasicMaterial*>(other);
	if (b == nullptr || target == nullptr)
		return nullptr;
	// t = 0 gives this material and t = 1 the other one: a thickness of 1 and 3 at t = 0.25 gives
	// 1.5. A t outside 0..1 is not limited and extrapolates.
	auto lerp = [t](double x, double y) { return x + (y - x) * t; };
	auto lerpColor = [&](const CVornicColor& x, const CVornicColor& y) {
		return CVornicColor(lerp(x.R(), y.R()), lerp(x.G(), y.G()), lerp(x.B(), y.B()), 1.0);
	};
	static const int kPlaced[] = {1, 2, 3, 4, 6};
	// The indexes are the texture slot, then the value (U offset, V offset, U scale, V scale),
	// then the side, 0 for this material and 1 for the other. It is filled before the target is
	// written, which may be either of them.
	double placement[5][4][2];
	for (int i = 0; i < 5; ++i)
	{
		const CVornicTexture* mine[] = {&m_textures[kPlaced[i]], &b->m_textures[kPlaced[i]]};
		for (int k = 0; k < 2; ++k)
		{
			placement[i][0][k] = mine[k]->UOffset();
			placement[i][1][k] = mine[k]->VOffset();
			placement[i][2][k] = mine[k]->UScale();
			placement[i][3][k] = mine[k]->VScale();
		}
	}
	// Textures, switches and the light depth cap have no value in between, so they come whole from
	// one side.
	const CVornicCommonBasicMaterial* discrete = takeFromThis ? this : b;
	// Taken before the target changes, since the target may be one of the two.
	CVornicTexture textures[5];
	for (int i = 0; i < 5; ++i)
		textures[i] = discrete->m_textures[kPlaced[i]];
	bool switches[8];
	std::copy(std::begin(discrete->m_switches), std::end(discrete->m_switches), switches);
	const bool lightDepthCap = discrete->m_lightDepthCap;
	for (int i = 0; i < 5; ++i)
	{
		CVornicTexture& texture = target->m_textures[kPlaced[i]];
		// The assignment also brings the chosen side's own placement, so the blended offset and
		// scale have to be set after it.
		texture = textures[i];
		texture.SetOffset(lerp(placement[i][0][0], placement[i][0][1]), lerp(placement[i][1][0], placement[i][1][1]));
		texture.SetScale(lerp(placement[i][2][0], placement[i][2][1]), lerp(placement[i][3][0], placement[i][3][1]));
	}
	std::copy(std::begin(switches), std::end(switches), target->m_switches);
	target->m_lightDepthCap = lightDepthCap;
	// The remaining fields need no copy in advance even when the target is one of the two
	// materials: each is read from both sides before it is written, and no later line reads it
	// again.
	target->m_scalars[eBumpStrength] = lerp(m_scalars[eBumpStrength], b->m_scalars[eBumpStrength]);
	target->m_scalars[eNormalMapStrength] = lerp(m_scalars[eNormalMapStrength], b->m_scalars[eNormalMapStrength]);
	target->m_color = lerpColor(m_color, b->m_color);
	target->m_scalars[eAlpha] = lerp(m_scalars[eAlpha], b->m_scalars[eAlpha]);
	target->m_edgeColor = lerpColor(m_edgeColor, b->m_edgeColor);
	target->m_scalars[eEdgeThickness] = lerp(m_scalars[eEdgeThickness], b->m_scalars[eEdgeThickness]);
	target->m_density = lerp(m_density, b->m_density);
	target->m_restitution = lerp(m_restitution, b->m_restitution);
	target->m_staticFriction = lerp(m_staticFriction, b->m_staticFriction);
	return target;
}

} // namespace Vornic
