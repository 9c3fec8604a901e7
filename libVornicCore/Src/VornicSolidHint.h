#pragma once

#include "Vornic3DVertex.h"
#include "VornicArchivable.h"
#include "VornicID.h"
#include "VornicMatrix.h"

#include <vector>

namespace Vornic
{

// The placement, point and two numbers that describe the solid a node's geometry stands for.
// The library stores, copies and archives them and gives them no meaning of its own.
class CVornicSolidAttributes : public CVornicArchivable
{
public:
	CVornicSolidAttributes() = default;
	CVornicSolidAttributes(const CVornicSolidAttributes& other) = default;
	CVornicSolidAttributes& operator=(const CVornicSolidAttributes& other) = default;
	~CVornicSolidAttributes() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	CVornicMatrix m_matrix;
	CVornic3DVertex m_point;
	// Zero until set: an empty object made for reading starts from known values.
	double m_value1 = 0.0;
	double m_value2 = 0.0;
};

// A solid hint: the attributes and a list of entity IDs.
class CVornicSolidHint : public CVornicArchivable
{
public:
	CVornicSolidHint() = default;
	CVornicSolidHint(const CVornicSolidHint& other) = default;
	CVornicSolidHint& operator=(const CVornicSolidHint& other) = default;
	~CVornicSolidHint() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	CVornicSolidAttributes m_attributes;
	std::vector<CVornicID> m_ids;
};

} // namespace Vornic
