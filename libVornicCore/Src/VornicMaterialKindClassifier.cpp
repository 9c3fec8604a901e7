// The material kind classifier: which of eleven kinds a general material resembles most, scored
// by the texture slots it fills and how far the parameters that matter to each kind lie from
// their defaults.

#include "VornicBasicGeneralMaterial.h"

#include <string>

namespace Vornic
{

namespace
{
using Property = CVornicCommonBasicMaterial::enumMaterialPropertyType;

// The kinds in scoring order: on equal scores the earlier kind wins.
const wchar_t* const kKinds[] = {L"CVornicDravikPlasticMaterial", L"CVornicDravikMetalMaterial", L"CVornicDravikEmitterMaterial",
	L"CVornicDravikDielectricMaterial", L"CVornicDravikMatteMaterial", L"CVornicDravikThinSSSMaterial", L"CVornicDravikVelvetMaterial",
	L"CVornicDravikMetallicPaintMaterial", L"CVornicDravikMirrorMaterial", L"CVornicDravikShinyMetalMaterial",
	L"CVornicDravikThinDielectricMaterial"};

// The enumerators must stay in the order of kKinds: a name's index in that table is what the
// switch below compares with them, and kKindCount bounds the loops over the table. A kind added in
// one place only would score under another kind's rules.
enum Kind
{
	kPlastic,
	kMetal,
	kEmitter,
	kDielectric,
	kMatte,
	kThinSSS,
	kVelvet,
	kMetallicPaint,
	kMirror,
	kShinyMetal,
	kThinDielectric,
	kKindCount,
};

Property P(int kind)
{
	return static_cast<Property>(kind);
}

bool AllBelow(const CVornicColor& c, double limit)
{
	return c.R() < limit && c.G() < limit && c.B() < limit;
}

CVornicColor Scaled(const CVornicColor& c, double f)
{
	return CVornicColor(c.R() * f, c.G() * f, c.B() * f, 1.0);
}
} // namespace

// Sets the weights for one kind, which DravikMaterialScore then multiplies with what the material
// really holds. An unknown kind leaves both maps as they came, so its score is 0.
void CVornicBasicGeneralMaterial::FillDravikMaterialsProperties(CVornicString kind, std::map<enumTextureType, double>& textures,
	std::map<enumMaterialPropertyType, double>& properties) const
{
	int found = -1;
	for (int k = 0; k < kKindCount; ++k)
		if (kind.IsEqualTo(CVornicString(kKinds[k]), true))
			found = k;
	if (found < 0)
		return;
	auto slots = [&](std::initializer_list<int> list, double weight) {
		for (int slot : list)
			textures[static_cast<enumTextureType>(slot)] = weight;
	};
	auto params = [&](std::initializer_list<int> list, double weight) {
		for (int p : list)
			properties[P(p)] = weight;
	};
	const double R = Parameter(eRoughness);
	const double M = Parameter(eMetalness);
	const CVornicColor& D = Color();
	const CVornicColor& S = Specular();
	switch (found)
	{
	case kDielectric:
		slots({1, 2, 3, 4}, 1);
		params({3, 17, 16, 4, 18}, 1);
		if (M < 0.5)
			params({5}, 1);
		break;
	case kEmitter:
	{
		slots({1, 4}, 1);
		const bool glowing = NormalizedDefaultValueDifference(P(13)) != 0 || NormalizedDefaultValueDifference(P(14)) != 0 ||
			NormalizedDefaultValueDifference(P(12)) != 0;
		// With 12, 13 and 14 all at their defaults, slot 10 alone has to speak for this kind, so
		// it counts 2.3 instead of 1.
		slots({10}, glowing ? 1.0 : 2.3);
		params({13, 14}, 1);
		// Parameter 12 counts in full only once 13 or 14 exceeds 1.0; at 0.8 and 1.0 it counts
		// half.
		params({12}, Parameter(13) <= 1.0 && Parameter(14) <= 1.0 ? 0.5 : 1.0);
		break;
	}
	case kMatte:
		slots({1, 2, 3, 4}, 1);
		params({21}, 1);
		// The bound lies just above one half, so a metalness of exactly 0.5 still passes here,
		// while the < 0.5 and > 0.5 tests of the other kinds both fail.
		if (M <= 0.51)
		{
			slots({14}, 1);
			// The weight multiplies the difference from the default, so even 500 adds nothing
			// while parameter 11 is at its default.
			if (AllBelow(S, 0.01))
				params({11}, 500);
			if (AllBelow(Ambient(), 0.01))
				params({9}, 2);
		}
		break;
	case kMetallicPaint:
		slots({2, 3, 4, 14}, 1);
		params({22, 23, 17, 26, 25, 27, 28, 29}, 1);
		if (M > 0.5)
		{
			params({5}, 1);
			if (S < CVornicColor(0.142, 0.142, 0.142, 1))
				params({11}, 7.5);
		}
		break;
	case kMetal:
		slots({1, 2, 3, 4, 6, 14}, 1);
		params({4}, 1);
		// Only one of 19 and 17 counts: 19 once it differs from its default by 0.001 or more,
		// otherwise 17.
		params({NormalizedDefaultValueDifference(P(19)) >= 0.001 ? 19 : 17}, 1);
		params({20}, 1);
		if (M > 0.5)
		{
			params({5}, 1);
			// Holds when the specular equals the diffuse dimmed by roughness: a diffuse of 0.8 at
			// roughness 0.25 calls for 0.6.
			if (!(S != Scaled(D, 1.0 - R)))
				params({11}, 1);
		}
		break;
	case kMirror:
		// Outside this range no weights are set, so the mirror scores 0 and cannot be chosen.
		if (M > 0.5 && R < 0.1)
		{
			params({5, 4}, 1);
			if (!(S != Scaled(D, 0.03)))
				params({11}, 35);
		}
		break;
	case kPlastic:
		slots({1, 2, 3, 4, 6, 14}, 1);
		params({11}, 0.75);
		params({17, 4}, 1);
		if (M < 0.5)
			params({5}, 1);
		break;
	case kShinyMetal:
		slots({2, 3, 4, 14}, 1);
		params({30, 17, 31}, 1);
		if (M > 0.5)
			params({5}, 1);
		break;
	case kThinDielectric:
		slots({2, 3, 4}, 1);
		params({3, 17, 24}, 1);
		if (R < 0.1)
			params({4}, 1);
		break;
	case kThinSSS:
		slots({1, 2, 3, 4}, 1);
		params({35}, 0.5);
		params({21, 33, 32, 34}, 1);
		if (M < 0.5 && R > 0.9)
			params({5, 4}, 1);
		break;
	case kVelvet:
		slots({2, 3, 4}, 1);
		params({37, 36, 38}, 1);
		if (M < 0.5 && R > 0.9)
			params({5, 4}, 1);
		break;
	default:
		break;
	}
}

double CVornicBasicGeneralMaterial::DravikMaterialScore(CVornicString kind) const
{
	std::map<enumTextureType, double> textures;
	std::map<enumMaterialPropertyType, double> properties;
	FillDravikMaterialsProperties(kind, textures, properties);
	double score = 0.0;
	for (const auto& [slot, weight] : textures)
		if (IsTextureExist(slot))
			score += GetTextureWeight(slot) * weight;
	// A parameter at its default has a difference of 0 and adds nothing, whatever its weight.
	for (const auto& [property, weight] : properties)
		score += NormalizedDefaultValueDifference(property) * GetPropertyWeight(property) * weight;
	return score;
}

CVornicString CVornicBasicGeneralMaterial::ApproximateToBestDravikMaterial() const
{
	// A kind must score above 0 to replace index 0, so a material without any positive score comes
	// out as plastic. Scores of 2, 3 and 3 for the first three kinds give metal.
	double best = 0.0;
	int index = 0;
	for (int k = 0; k < kKindCount; ++k)
	{
		const double score = DravikMaterialScore(CVornicString(kKinds[k]));
		if (score > best)
		{
			best = score;
			index = k;
		}
	}
	return CVornicString(kKinds[index]);
}

} // namespace Vornic
