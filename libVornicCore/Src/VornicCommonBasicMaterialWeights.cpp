// How far each parameter of a common material lies from its default, and the weights the
// material kind classifier gives parameters and texture slots.

#include "VornicCommonBasicMaterial.h"

#include <cmath>

namespace Vornic
{

namespace
{
// Decides where a kind's value is read from: m_scalars, a colour found through PropertyColor, or
// the three-number arrays of kinds 19 and 20.
enum class DistanceForm
{
	kScalar,
	kColor,
	kTriple,
};

// One row per property kind: how it is read, its default and the divisor that brings the
// distance to about 0 to 1.
struct DistanceRow
{
	DistanceForm form;
	// A scalar row fills only the first entry; the other two are zero and are not read.
	double defaults[3];
	// Applied to scalars and triples; the colour branch does not use it.
	double divisor;
};

// Indexed directly by property kind, so the row order must follow the kind numbers. A row missing
// at the end would still compile: it would be zero-filled, read as a scalar and divided by 0. A
// bump strength of 6 gives |6 - 1| / 10 = 0.5; an index of refraction of 2.35 gives 0.9 / 9 = 0.1.
constexpr DistanceRow kDistances[CVornicCommonBasicMaterial::ePropertyCount] = {
	{DistanceForm::kColor, {0, 0, 0}, 1},               // 0 colour
	{DistanceForm::kScalar, {1}, 10},                   // 1 bump strength
	{DistanceForm::kScalar, {1}, 10},                   // 2 normal map strength
	{DistanceForm::kScalar, {1}, 1},                    // 3 alpha
	{DistanceForm::kScalar, {0.5}, 1},                  // 4 roughness
	{DistanceForm::kScalar, {0.5}, 1},                  // 5 metalness
	{DistanceForm::kScalar, {1}, 1},                    // 6 displacement scalar
	{DistanceForm::kColor, {0, 0, 0}, 1},               // 7 edge colour
	{DistanceForm::kScalar, {1}, 100},                  // 8 edge thickness
	{DistanceForm::kColor, {0.01, 0.01, 0.01}, 1},      // 9 ambient colour
	{DistanceForm::kScalar, {1}, 1},                    // 10
	{DistanceForm::kColor, {0.01, 0.01, 0.01}, 1},      // 11 specular colour
	{DistanceForm::kColor, {0, 0, 0}, 1},               // 12 emission colour
	{DistanceForm::kScalar, {1}, 100},                  // 13
	{DistanceForm::kScalar, {1}, 100},                  // 14
	{DistanceForm::kScalar, {0.3}, 1},                  // 15 reflectivity
	{DistanceForm::kScalar, {1}, 9},                    // 16
	{DistanceForm::kScalar, {1.45}, 9},                 // 17 index of refraction
	{DistanceForm::kScalar, {0}, 1},                    // 18
	{DistanceForm::kTriple, {1.768, 1.015192, 0.72122}, 9}, // 19
	{DistanceForm::kTriple, {7.9819, 6.6273, 5.7556}, 10},  // 20
	{DistanceForm::kScalar, {0}, 1},                    // 21
	{DistanceForm::kColor, {0.951, 0.95, 0.95}, 1},     // 22
	{DistanceForm::kScalar, {0.1}, 1},                  // 23
	{DistanceForm::kScalar, {0.1}, 10},                 // 24
	{DistanceForm::kScalar, {0.01}, 1},                 // 25
	{DistanceForm::kColor, {1, 1, 1}, 1},               // 26
	{DistanceForm::kScalar, {0.1}, 1},                  // 27
	{DistanceForm::kScalar, {1}, 1},                    // 28
	{DistanceForm::kScalar, {1}, 1},                    // 29
	{DistanceForm::kColor, {1, 1, 1}, 1},               // 30
	{DistanceForm::kScalar, {0.1}, 1},                  // 31
	{DistanceForm::kScalar, {0.6}, 1},                  // 32
	{DistanceForm::kScalar, {0.05}, 1},                 // 33
	{DistanceForm::kScalar, {0.45}, 1},                 // 34
	{DistanceForm::kColor, {1, 1, 1}, 1},               // 35
	{DistanceForm::kScalar, {0.6}, 1},                  // 36
	{DistanceForm::kColor, {0.5, 0.5, 1}, 1},           // 37
	{DistanceForm::kScalar, {0}, 1},                    // 38
};
} // namespace

double CVornicCommonBasicMaterial::NormalizedDefaultValueDifference(enumMaterialPropertyType kind) const
{
	// The enum is a plain int underneath, so the value is tested before it indexes the table.
	if (kind < 0 || kind >= ePropertyCount)
		return 0.0;
	const DistanceRow& row = kDistances[kind];
	switch (row.form)
	{
	case DistanceForm::kColor:
	{
		const CVornicColor& c = PropertyColor(kind);
		// The mean of the three channel distances; alpha takes no part.
		return (std::fabs(c.R() - row.defaults[0]) + std::fabs(c.G() - row.defaults[1]) + std::fabs(c.B() - row.defaults[2])) / 3.0;
	}
	case DistanceForm::kTriple:
	{
		// Rows 19 and 20 are the only triples; a further triple row would read m_kind20 here.
		const double* values = kind == 19 ? m_kind19 : m_kind20;
		double sum = 0.0;
		for (int i = 0; i < 3; ++i)
			sum += std::fabs(values[i] - row.defaults[i]) / row.divisor;
		return sum / 3.0;
	}
	case DistanceForm::kScalar:
		break;
	}
	// Nothing clamps the result: a bump strength of 21 gives 2.
	return std::fabs(m_scalars[kind] - row.defaults[0]) / row.divisor;
}

// Five colour kinds have members of their own; 22, 26, 30, 35 and 37 go on to KindColor. A new
// colour row in kDistances needs a case here or there.
const CVornicColor& CVornicCommonBasicMaterial::PropertyColor(int kind) const
{
	switch (kind)
	{
	case eColor:
		return m_color;
	case eEdgeColor:
		return m_edgeColor;
	case eAmbientColor:
		return m_ambient;
	case eSpecularColor:
		return m_specular;
	case eEmissionColor:
		return m_emission;
	default:
		return KindColor(kind);
	}
}

// Roughness and metalness weigh most with 2.2, followed by emission with 2.0. Kinds 0, 1, 2, 6, 7,
// 8, 10 and 15 weigh nothing, and neither does a value outside the table.
double CVornicCommonBasicMaterial::GetPropertyWeight(enumMaterialPropertyType kind)
{
	// The position is the kind number, and the first line ends with kind 19. A list that is too
	// short would still compile and give the last kinds 0.
	static constexpr double kWeights[ePropertyCount] = {0, 0, 0, 1.0, 2.2, 2.2, 0, 0, 0, 0.5, 0, 0.5, 2.0, 1.0, 1.0, 0, 1.0, 0.5, 1.0, 1.0,
		1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
	return kind >= 0 && kind < ePropertyCount ? kWeights[kind] : 0.0;
}

double CVornicCommonBasicMaterial::GetTextureWeight(enumTextureType slot)
{
	if (slot == eTextureType_COLOR)
		return 0.5;
	if (slot >= eTextureType_BUMP && slot <= eTextureType_OPACITY)
		return 0.0;
	// The slots from displacement to 15 share one weight; a value that names no slot gets 0.
	return slot >= eTextureType_DISPLACEMENT && slot <= eTextureType_SLOT15 ? 1.0 : 0.0;
}

} // namespace Vornic
