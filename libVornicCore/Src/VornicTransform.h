#pragma once

#include "VornicEntity.h"
#include "VornicMatrix.h"

namespace Vornic
{

// The transform entity: one matrix.
class CVornicTransform : public CVornicEntity
{
public:
	// A new identity transform stored in the document (null: the active document).
	static CVornicTransform* Create(CVornicDocument* document);

	enumEntityType EntityType() const override { return eEntityType_TRANSFORM; }
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	CVornicTransform* CreateCopy(CVornicDocument* document) const;
	const CVornicMatrix& Matrix() const { return m_matrix; }
	void SetMatrix(const CVornicMatrix& matrix) { m_matrix = matrix; }
	bool IsIdentity() const { return m_matrix.IsIdentity(); }

private:
	CVornicMatrix m_matrix;
};

} // namespace Vornic
