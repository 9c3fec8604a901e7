// Documents that hold the entity kinds the library's writer makes, for round trips through .sim
// files and as the seeds of the document fuzz target: small documents with content of their own
// (B-spline curves new and legacy, circles, line paths of each path kind, scene trees, geometry,
// lights, cameras, text and the other tables).
#pragma once

#include "Foundation/MemoryArchive.h"

#include "Vornic2DGeometry.h"
#include "Vornic3DObject.h"
#include "VornicAnnotation.h"
#include "VornicArchiveBase.h"
#include "VornicBasicPathArc.h"
#include "VornicBasicPathComposite.h"
#include "VornicBasicPathLineSegment.h"
#include "VornicBasicShape.h"
#include "VornicBasicShapeObject.h"
#include "VornicCamera.h"
#include "VornicChar3D.h"
#include "VornicDecal.h"
#include "VornicDecalObject.h"
#include "VornicDocument.h"
#include "VornicDocumentInstance.h"
#include "VornicEmitter.h"
#include "VornicGeometry.h"
#include "VornicImage.h"
#include "VornicLight.h"
#include "VornicLinePath.h"
#include "VornicMaterial.h"
#include "VornicMaterialGroup.h"
#include "VornicMorphController.h"
#include "VornicPolyLinesTable.h"
#include "VornicSceneNodeQuery.h"
#include "VornicSectionPlane.h"
#include "VornicSkeletonJoint.h"
#include "VornicString3D.h"
#include "VornicString3DInfo.h"
#include "VornicTransformNode.h"

#include <functional>
#include <string>
#include <vector>

namespace VornicTest
{

using namespace Vornic;

inline CVornicNormal SeedPoint(double x, double y, double z, CVornic3DVertex direction = CVornic3DVertex(0, 0, 1))
{
	return CVornicNormal(CVornic3DVertex(x, y, z), direction);
}

// A B-spline entity under a transform node, holding the path given. The entity takes its path as a
// reader gives it one: through its own record (the scene-node part, then the path object).
inline CVornicBSpline* SeedSpline(CVornicDocument* d, CVornicBsplinePath* path, const wchar_t* name)
{
	CVornicTransformNode* root = CVornicTransformNode::Create(d);
	root->SetLocalMatrix(CVornicMatrix::CreateTranslation(0, 0, 1));
	CVornicBSpline* spline = CVornicBSpline::Create(d);
	CVornicPtr<CVornicBsplinePath> holder(path);
	MemoryArchive writer(false);
	if (spline->CVornicArchivable::ArchiveReadWrite(writer) && writer.ReadWrite(holder))
	{
		MemoryArchive reader(true, writer.Bytes());
		spline->ArchiveReadWrite(reader);
	}
	spline->SetName(CVornicString(name));
	spline->SetParent(root);
	return spline;
}

inline CVornicLinePath* SeedLinePath(CVornicDocument* d, CVornicBasicPath* path, const wchar_t* name)
{
	CVornicLinePath* line = CVornicLinePath::Create(d);
	line->SetName(CVornicString(name));
	line->SetBasicPath(path);
	return line;
}

struct FSeedDocument
{
	const char* name; // the file name without ".sim"
	unsigned int version;
	// Fills the document answered by make (called once for each document the seed holds).
	std::function<CVornicDocument*(const std::function<CVornicDocument*()>& make)> build;
};

// Every seed; a name starting "found-" held an input that once found a fault.
inline const std::vector<FSeedDocument>& SeedDocuments()
{
	using Make = std::function<CVornicDocument*()>;
	static const std::vector<FSeedDocument> seeds = {
		{"seed-bspline", CVornicArchiveBase::kCurrentVersion,
			[](const Make& make) {
				CVornicDocument* d = make();
				auto* path = new CVornicBsplinePath();
				path->SetControlPoints({SeedPoint(0, 0, 0), SeedPoint(1, 2, 0), SeedPoint(3, 2, 1), SeedPoint(4, 0, 0)}, true);
				path->SetTangentAt(1, CVornic3DVertex(1, 0, 0));
				path->ApplyTangentAt(1, true);
				SeedSpline(d, path, L"curve");
				auto* closed = new CVornicBsplinePath();
				closed->SetControlPoints({SeedPoint(0, 0, 0), SeedPoint(1, 0, 0), SeedPoint(1, 1, 0)}, true);
				closed->SetClosed(true, true);
				SeedSpline(d, closed, L"loop");
				return d;
			}},
		// The record of files before paths were objects: a count, the points and the closed flag.
		{"seed-bspline-legacy", 10100,
			[](const Make& make) {
				CVornicDocument* d = make();
				auto* path = new CVornicBsplinePath();
				path->SetControlPoints({SeedPoint(0, 0, 0), SeedPoint(1, 1, 0), SeedPoint(2, 0, 0), SeedPoint(3, 1, 0)}, true);
				path->SetClosed(true, true);
				SeedSpline(d, path, L"legacy curve");
				return d;
			}},
		{"seed-circle", CVornicArchiveBase::kCurrentVersion,
			[](const Make& make) {
				CVornicDocument* d = make();
				auto* circle = new CVornicCircularPath();
				circle->SetControlPoints({SeedPoint(1, 1, 0, CVornic3DVertex(0, 0, 1)), SeedPoint(3, 1, 0)}, true);
				SeedSpline(d, circle, L"ring");
				auto* tilted = new CVornicCircularPath();
				tilted->SetControlPoints({SeedPoint(0, 0, 0, CVornic3DVertex(1, 0, 0)), SeedPoint(0, 2, 0)}, true);
				SeedSpline(d, tilted, L"tilted ring");
				return d;
			}},
		// A circle of one control point: no point on it to start its arc at.
		{"found-a-circle-of-one-control-point", CVornicArchiveBase::kCurrentVersion,
			[](const Make& make) {
				CVornicDocument* d = make();
				auto* circle = new CVornicCircularPath();
				circle->SetControlPoints({SeedPoint(1, 1, 0, CVornic3DVertex(0, 0, 1))}, true);
				SeedSpline(d, circle, L"dot");
				return d;
			}},
		{"seed-line-paths", CVornicArchiveBase::kCurrentVersion,
			[](const Make& make) {
				CVornicDocument* d = make();
				SeedLinePath(d, new CVornicBasicPathLineSegment(SeedPoint(0, 0, 0), SeedPoint(2, 0, 0)), L"segment");
				SeedLinePath(d, new CVornicBasicPathArc(CVornicMatrix::CreateTranslation(1, 0, 0), 2.0, 0.0, 3.141592653589793), L"arc");
				auto* composite = new CVornicBasicPathComposite();
				composite->PushSubPath(new CVornicBasicPathLineSegment(SeedPoint(0, 0, 0), SeedPoint(1, 0, 0)));
				composite->PushSubPath(new CVornicBasicPathArc(CVornicMatrix(), 1.0, 0.0, 1.5707963267948966));
				auto* inner = new CVornicBsplinePath();
				inner->SetControlPoints({SeedPoint(0, 1, 0), SeedPoint(-1, 1, 0), SeedPoint(-1, 0, 0)}, true);
				composite->PushSubPath(inner);
				composite->SetClosed(true, true);
				SeedLinePath(d, composite, L"composite");
				CVornicLinePath::CreateCircularPath(d)->SetName(CVornicString(L"empty circular"));
				return d;
			}},
		{"seed-scene-tree", CVornicArchiveBase::kCurrentVersion,
			[](const Make& make) {
				CVornicDocument* d = make();
				CVornicMaterial* blue = CVornicMaterial::Create(d);
				blue->SetName(CVornicString(L"Blue"));
				CVornicTransformNode* root = CVornicTransformNode::Create(d);
				root->SetLocalMatrix(CVornicMatrix::DefineByRotation(0.5, 0, 0, 1));
				CVornicTransformNode* arm = CVornicTransformNode::Create(d);
				arm->SetLocalMatrix(CVornicMatrix::CreateScalling(2, 1, 1));
				arm->SetParent(root);
				CVornic3DObject* box = CVornic3DObject::Create(d);
				box->SetGeometry(CVornicGeometry::CreateBox(d));
				box->SetMaterial(blue);
				box->SetParent(arm);
				CVornicBasicShapeObject* shape = CVornicBasicShapeObject::Create(eShapeType_BOX, d);
				shape->BasicShape()->Generate();
				shape->SetParent(root);
				return d;
			}},
		{"seed-lights-and-camera", CVornicArchiveBase::kCurrentVersion,
			[](const Make& make) {
				CVornicDocument* d = make();
				CVornicLight* spot = CVornicLight::Create(d, CVornicString(L"CVornicBasicSpotLight"));
				CVornicLightSource* source = CVornicLightSource::Create(d, true);
				source->SetLight(spot);
				CVornicCamera* camera = CVornicCamera::Create(d);
				camera->SetName(CVornicString(L"Front"));
				return d;
			}},
		{"seed-text", CVornicArchiveBase::kCurrentVersion,
			[](const Make& make) {
				CVornicDocument* d = make();
				CVornicString3D* text = CVornicString3D::Create(d);
				text->SetMaxOrder(2);
				for (uint32_t order : {1u, 2u})
				{
					CVornicChar3D* c = CVornicChar3D::Create(d);
					c->SetOwnerString3DID(text->ID());
					c->SetOrder(order);
					c->SetChar(order == 1 ? L'O' : L'k');
				}
				CVornicString3DInfo::Create(d);
				CVornicAnnotation::Create(d);
				return d;
			}},
		{"seed-tables", CVornicArchiveBase::kCurrentVersion,
			[](const Make& make) {
				CVornicDocument* d = make();
				CVornic2DGeometry::Create(d);
				CVornicPolyLinesTable::Create(d);
				CVornicSectionPlane::Create(d);
				CVornicSkeletonJoint::Create(d);
				CVornicSceneNodeQuery::Create(d);
				CVornicMorphController::Create(d);
				CVornicMaterialGroup::Create(d)->AddMaterialToGroup(CVornicMaterial::Create(d));
				CVornicImage::Create(d)->SetWidth(8);
				return d;
			}},
	};
	return seeds;
}

} // namespace VornicTest
