// Documents that place each other in a ring, as a damaged state can leave them, for the tests of
// walks and reads through placed documents.
#pragma once

#include "Vornic3DObject.h"
#include "VornicDocument.h"
#include "VornicDocumentInstance.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicTransformNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace VornicTest
{

// n documents, each placing the next (one placing itself for n = 1). The placements are made before
// the documents are registered, so that nothing can check them. Each document holds a group with a
// box below it, then its instance; the documents are appended to owned (for the caller to destroy)
// and the instances are returned in ring order.
inline std::vector<Vornic::CVornicDocumentInstance*> PlacementRing(int n, std::vector<Vornic::CVornicDocument*>& owned)
{
	using namespace Vornic;
	std::vector<CVornicDocument*> ring;
	std::vector<CVornicDocumentInstance*> instances;
	for (int i = 0; i < n; ++i)
	{
		auto* document = new CVornicDocument();
		document->UUID().Generate();
		document->Initialize();
		ring.push_back(document);
		CVornic3DObject* box = CVornic3DObject::Create(document);
		box->SetGeometry(CVornicGeometry::CreateBox(document));
		box->SetParent(CVornicTransformNode::Create(document));
		instances.push_back(CVornicDocumentInstance::Create(document));
	}
	for (size_t i = 0; i < ring.size(); ++i)
		EXPECT_TRUE(instances[i]->SetDefinitionDocument(ring[(i + 1) % ring.size()]));
	for (CVornicDocument* document : ring)
	{
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(document);
		owned.push_back(document);
	}
	return instances;
}

} // namespace VornicTest
