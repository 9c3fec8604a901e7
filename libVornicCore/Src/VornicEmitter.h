#pragma once

#include "VornicSceneNode.h"

namespace Vornic
{

// The kind of effect an emitter stands for; what each kind shows is up to the viewer.
enum eVornicEmitterType : int
{
	eVornicEmitterType_NONE = 0,
};

// A scene node that marks where an effect is emitted, with the effect's type number.
class CVornicEmitter : public CVornicSceneNode
{
public:
	static CVornicEmitter* Create(CVornicDocument* document);

	CVornicEmitter();

	enumEntityType EntityType() const override { return eEntityType_EMITTER; }
	CVornicString EntityTypeName() override { return CVornicString(L"Emitter"); }
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	// The children's boxes and, unless excluded or hidden, a tiny box so the emitter can be picked.
	void ListBoundingBoxes(std::vector<CVornicBoundingBox>& boxes, int flags) override;
	CVornicEmitter* CreateDirectCopy(CVornicDocument* document, bool flag) const override;
	void CreateDirectResourcesCopy(CVornicDocument* document, unsigned int typeMask) override;
	virtual void ComputeBoundingBox() {}

	eVornicEmitterType GetEmitterType() const { return m_type; }
	void SetEmitterType(eVornicEmitterType type) { m_type = type; }

private:
	eVornicEmitterType m_type = eVornicEmitterType_NONE;
};

} // namespace Vornic
