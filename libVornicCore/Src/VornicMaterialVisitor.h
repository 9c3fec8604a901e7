#pragma once

#include "VornicNodeVisitor.h"

#include <set>
#include <vector>

namespace Vornic
{
class CVornicMaterial;
}

// Collects the materials of a document: those its 3D objects use and, unless scene only is set,
// every material of each walked document's material table (the default slot 0 excepted). Each
// material is listed once, in the order first met: an order by address would change from run to
// run, and with it the order of the materials and textures that writers store from this list.
class CVornicMaterialVisitor : public Vornic::CVornicNodeVisitor
{
public:
	CVornicMaterialVisitor(bool skipDeleted = false, bool sceneOnly = false);

	// A null or deleted node prunes its subtree.
	bool Apply(Vornic::CVornicSceneNode* node, Vornic::CVornicMatrix& matrix, Vornic::CVornicSceneNode* parent) override;
	// Adds the document's table (unless scene only), then walks its root nodes. Documents placed
	// by instances come through here too.
	void TraverseDocument(Vornic::CVornicDocument* document, Vornic::CVornicMatrix& matrix, Vornic::CVornicSceneNode* parent) override;

	const std::vector<Vornic::CVornicMaterial*>& Materials() const { return m_materials; }
	bool SkipDeleted() const { return m_skipDeleted; }
	void SetSkipDeleted(bool skip) { m_skipDeleted = skip; }
	bool SceneOnly() const { return m_sceneOnly; }
	void SetSceneOnly(bool sceneOnly) { m_sceneOnly = sceneOnly; }

private:
	void Add(Vornic::CVornicMaterial* material);

	std::vector<Vornic::CVornicMaterial*> m_materials;
	std::set<Vornic::CVornicMaterial*> m_seen;
	bool m_skipDeleted = false;
	bool m_sceneOnly = false;
};
