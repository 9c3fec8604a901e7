#pragma once

#include "VornicNodeVisitor.h"
#include "VornicTablesCollection.h"

#include <vector>

namespace Vornic
{

// Fills a tables collection with every shown 3D object and light source of a walk (a node
// that is hidden, deleted or without an ID hides its subtree) and its world matrix. With a
// list of decal collections, each 3D object with a live decal gets a collection of its own.
class CVornicTablesCollector : public CVornicNodeVisitor
{
public:
	CVornicTablesCollector(CVornicTablesCollection& collection, std::vector<CVornicTablesCollection>* decalCollections)
		: m_collection(&collection), m_decalCollections(decalCollections)
	{
	}

	bool Apply(CVornicSceneNode* node, CVornicMatrix& matrix, CVornicSceneNode* parent) override;

private:
	CVornicTablesCollection* m_collection;
	std::vector<CVornicTablesCollection>* m_decalCollections;
};

} // namespace Vornic
