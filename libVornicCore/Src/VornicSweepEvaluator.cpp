/*
 * Builds a surface by moving a profile curve along a path and joining neighbouring placements of
 * it with quads of two triangles. The path is first cut into pieces that share their boundary
 * samples, and each piece gives one mesh object under the target node. Two temporary copies of the
 * profile, each driven by its own aligner, stand at both ends of the current stretch, so the loop
 * can read both placements at once. One flag, taken from the profile normal and the starting
 * tangent, decides triangle order, normal sign and which cap is turned. Extrusion is the same
 * sweep along a temporary straight line.
 */
#include "VornicSweepEvaluator.h"

#include "Vornic3DObject.h"
#include "Vornic3DPolygon.h"
#include "VornicBasicGeneralMaterial.h"
#include "VornicBasicPathComposite.h"
#include "VornicBasicPathLineSegment.h"
#include "VornicBoundingBox.h"
#include "VornicDocumentsContainer.h"
#include "VornicEvaluator.h"
#include "VornicGeometry.h"
#include "VornicLinePath.h"
#include "VornicMaterial.h"
#include "VornicMeshRef.h"
#include "VornicMessage.h"
#include "VornicMessageManager.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicTextureGenerationUtility.h"
#include "VornicTransform.h"
#include "VornicTransformNode.h"
#include "VornicVerticiesNormalsTable.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Vornic
{

void SplitTessellationIntervalsForObjects(const std::vector<double>& parameters, int count,
	std::vector<std::vector<double>>& pieces)
{
	// With parameters {0, 0.3, 1} and a count of 2, the step is 0.5 and 0.5 is inserted, giving
	// the pieces {0, 0.3, 0.5} and {0.5, 1}.
	std::vector<double> values(parameters);
	const double step = 1.0 / static_cast<double>(count);
	for (int k = 0; k < count; ++k)
	{
		// Computed as index times step, just as the bound further down is, so an inserted boundary
		// compares equal to its bound although both are rounded doubles.
		const double h = static_cast<double>(k) * step;
		if (std::find(values.begin(), values.end(), h) != values.end())
			continue;
		const auto at = std::find_if(values.begin(), values.end(), [h](double v) { return !(v < h); });
		values.insert(at, h);
	}
	if (std::find(values.begin(), values.end(), 1.0) == values.end())
		values.push_back(1.0);
	size_t start = 0;
	for (int n = 0; n < count; ++n)
	{
		const double bound = static_cast<double>(n + 1) * step;
		size_t end = start;
		while (end < values.size() && values[end] < bound)
			++end;
		// The piece runs up to and including the first value at or above the bound.
		const size_t last = std::min(end, values.size() - 1);
		std::vector<double> piece;
		for (size_t i = start; i <= last && i < values.size(); ++i)
			piece.push_back(values[i]);
		if (!piece.empty())
			pieces.push_back(std::move(piece));
		// The next piece starts on the value that ended this one. Without the shared sample there
		// would be a gap in the surface between two objects.
		start = last;
	}
}

void SampleTextureIntervalsForPath(CVornicBasicPath* path, std::vector<double>& out)
{
	if (path == nullptr)
		return;
	if (path->Type() == eBasicPathType_LINE_SEGMENT)
	{
		out.push_back(0.0);
		out.push_back(1.0);
		return;
	}
	std::vector<double> parameters;
	path->SampleForTessellation(parameters);
	const size_t n = parameters.size();
	if (n == 0)
		return;
	if (n == 1)
	{
		out.push_back(1.0);
		return;
	}
	// Values are spread evenly by sample index, not by the parameter itself: five samples give 0,
	// 0.25, 0.5, 0.75 and 1.
	const double step = 1.0 / static_cast<double>(n - 1);
	double value = 0.0;
	for (size_t i = 0; i + 1 < n; ++i)
	{
		out.push_back(value);
		value += step;
	}
	// The last value is written as a constant, so the rounding gathered by the repeated additions
	// cannot leave it beside 1.
	out.push_back(1.0);
}

void SampleTextureIntervalsForCompositePath(CVornicBasicPathComposite* composite, std::vector<double>& out)
{
	if (composite == nullptr)
		return;
	std::vector<CVornicBasicPath*> paths;
	std::vector<double> ends;
	composite->ListSubPaths(paths);
	composite->ListPathsEndTimes(ends);
	for (size_t i = 0; i < paths.size() && i < ends.size(); ++i)
	{
		// Each sub path fills the stretch from the previous end time to its own. With end times
		// 0.5 and 1 and two line segments, the result is 0, 0.5, 1.
		const double a = i == 0 ? 0.0 : ends[i - 1];
		const double b = ends[i];
		std::vector<double> own;
		SampleTextureIntervalsForPath(paths[i], own);
		// Later sub paths skip their first value because it maps to the end time that the sub path
		// before has already written.
		for (size_t k = (i == 0 ? 0 : 1); k < own.size(); ++k)
			out.push_back(own[k] * (b - a) + a);
	}
}

bool CVornicSweepEvaluator::IsConsistentNormal(CVornicLinePath* path)
{
	CVornicBasicPath* basic = path != nullptr ? path->BasicPath() : nullptr;
	if (basic == nullptr)
		return true;
	std::vector<double> parameters;
	basic->SampleForTessellation(parameters);
	// Only inner samples are tested below, so with fewer than three there is nothing to reject.
	if (parameters.size() < 3)
		return true;
	// Each normal is compared with its predecessor and not with the first one, so a normal that
	// turns gradually passes while a sudden change of side fails.
	CVornic3DVertex previous = basic->EvaluateNormal(parameters[0], false);
	for (size_t i = 1; i + 1 < parameters.size(); ++i)
	{
		const CVornic3DVertex n = basic->EvaluateNormal(parameters[i], false);
		const CVornic3DVertex d = basic->EvaluateDerivative(parameters[i], false);
		if (n * previous < -1e-9)
			return false;
		// An undefined arc cosine counts as consistent.
		const double angle = std::acos(d * n);
		// The angle is in radians and the limit equals 30 degrees. A product of 0.9 gives about
		// 0.45 and fails; 0.5 gives about 1.05 and passes. A NaN makes the comparison false.
		if (std::fabs(angle) < 0.5235987755982988)
			return false;
		previous = n;
	}
	return true;
}

namespace
{

CVornicString Origin(int line)
{
	return CVornicString(std::wstring(L"file: VornicSweepEvaluator.cpp, line #") + std::to_wstring(line));
}

CVornicDocument* TemporaryDocument()
{
	return CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
}

// The vector is taken by value, so the caller's own vector stays as it was; Placed does the same
// for points.
CVornic3DVertex TurnedAsVector(CVornic3DVertex v, const CVornicMatrix& m)
{
	v.ModifyByTransformAsVector(m);
	return v;
}

CVornic3DVertex Placed(CVornic3DVertex p, const CVornicMatrix& m)
{
	p.ModifyByTransform(m);
	return p;
}

// One ring-to-ring stretch of the surface: four vertices of one profile segment between two
// placements of the profile, as two triangles.
struct QuadCorner
{
	// Position and normal are stored after the placement matrix of the profile copy has been
	// applied, so PushCorner only narrows them to float.
	CVornic3DVertex position;
	CVornic3DVertex normal;
	double u;
	double v;
};

void PushCorner(CVornicMeshRef& mesh, const QuadCorner& c)
{
	// Vertex, normal and texel are pushed together, one of each per corner, so a single index
	// addresses all three in the triangles.
	mesh.PushBackVertex(static_cast<float>(c.position.X()), static_cast<float>(c.position.Y()), static_cast<float>(c.position.Z()));
	mesh.PushBackNormal(static_cast<float>(c.normal.X()), static_cast<float>(c.normal.Y()), static_cast<float>(c.normal.Z()));
	mesh.PushBackTexel(static_cast<float>(c.u), static_cast<float>(c.v));
}

void TurnOver(CVornic3DObject* cap)
{
	// Winding and normals are reversed together; changing only one would leave the normals
	// disagreeing with the side the triangles face. The cap must not be null.
	invert_clockwiseness(cap);
	CVornicGeometry* geometry = cap->Geometry();
	if (geometry != nullptr && geometry->VerticiesNormalsTable() != nullptr)
		geometry->VerticiesNormalsTable()->FlipNormals();
}

CVornicMaterial* CreateSweepMaterial()
{
	CVornicMaterial* material = CVornicMaterial::Create(nullptr);
	material->SetName(CVornicString(L"Material~Sweep"));
	if (CVornicBasicGeneralMaterial* general = material->BasicMaterialAsGeneralMaterial())
	{
		general->SetColor(CVornicColor(1.0, 0.0, 0.0, 1.0), true);
		general->SetAlpha(1.0);
		general->EmulationCopyReference().alpha = 1.0;
	}
	return material;
}

} // namespace

CVornicLinePath* CreateLinePathCopy(CVornicLinePath* path)
{
	if (path == nullptr)
		return nullptr;
	// Aligners move their follower, so a sweep works on copies and the caller's profile keeps its
	// placement.
	CVornicSceneNode* tree = path->CreateTreeCopy(TemporaryDocument(), nullptr, true);
	auto* copy = dynamic_cast<CVornicLinePath*>(tree);
	if (copy == nullptr)
	{
		// A copy that is not a line path is of no use here and is marked deleted, so it does not
		// linger in the temporary document.
		if (tree != nullptr)
			tree->MarkAsDeleted(true);
		return nullptr;
	}
	if (CVornicTransform* transform = path->LocalTransform())
		copy->SetLocalTransform(transform->CreateCopy(nullptr));
	// Marking the copy here spares the callers any clean-up; EvaluateSweep just uses the pointers
	// and lets them go.
	copy->MarkAsDeleted(true);
	return copy;
}

void invert_clockwiseness(CVornic3DObject* object)
{
	CVornicGeometry* geometry = object != nullptr ? object->Geometry() : nullptr;
	CVornicPolygonsTable* polygons = geometry != nullptr ? geometry->PolygonsTable() : nullptr;
	if (polygons == nullptr)
		return;
	for (unsigned int i = 0; i < polygons->Size(); ++i)
	{
		CVornic3DPolygon* polygon = polygons->At(i);
		if (polygon == nullptr || polygon->At(0) == nullptr || polygon->At(1) == nullptr)
			continue;
		// For a triangle this reverses the winding: corners 0, 1, 2 become 1, 0, 2. Polygons
		// lacking either corner were skipped above.
		std::swap(*polygon->At(0), *polygon->At(1));
		polygons->ModifyPolygonAt(i, polygon);
	}
}

void GenerateCapTextureCoordinates(CVornic3DObject* object)
{
	if (object == nullptr)
		return;
	// A plane projection of this one object over its own box, into its regular table.
	std::vector<CVornic3DObject*> objects{object};
	std::vector<CVornicVerticiesTable*> vertexTables;
	std::vector<VornicSeamMap> seamMaps;
	std::vector<CVornicTextureCoordinatesTable*> generated;
	CVornicTextureGenerationUtility::GenerateTextureCoordinates(objects, CVornicTextureGenerationUtility::eTextureGeneration_PLANE, vertexTables,
		seamMaps, generated, false, false, false, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, false);
}

void PerformCappingBegin(CVornicTransformNode* node, CVornicLinePathAligner& aligner, bool flipped)
{
	CVornicLinePath* follower = aligner.FollowerPath();
	// The follower is placed before it is triangulated, so the cap is made from the profile as it
	// stands at the start of the path.
	aligner.AlignAtBegin();
	CVornic3DObject* cap = CVornicEvaluator::getInstance()->EvaluateCurveTriangulation(node, follower);
	if (cap == nullptr)
		return;
	// The test is the opposite of the one in PerformCappingEnd: the two caps close opposite ends,
	// so exactly one of them is turned, whatever the flag says.
	if (!flipped)
		TurnOver(cap);
	GenerateCapTextureCoordinates(cap);
}

void PerformCappingEnd(CVornicTransformNode* node, CVornicLinePathAligner& aligner, bool flipped)
{
	CVornicLinePath* follower = aligner.FollowerPath();
	aligner.AlignAtEnd();
	CVornic3DObject* cap = CVornicEvaluator::getInstance()->EvaluateCurveTriangulation(node, follower);
	if (cap == nullptr)
		return;
	if (flipped)
		TurnOver(cap);
	GenerateCapTextureCoordinates(cap);
}

void AssignAttributesToSweepObjects(const std::vector<CVornic3DObject*>& objects)
{
	// A single object has no neighbours to announce.
	if (objects.size() < 2)
		return;
	CVornicMessageManager* manager = CVornicMessageManager::Instance();
	for (size_t i = 0; i < objects.size(); ++i)
	{
		CVornicSceneNode* object = objects[i];
		// The first object is sent with a null predecessor and the last with a null successor, so
		// three objects cause six messages, two for each.
		CVornicSceneNode* previous = i > 0 ? objects[i - 1] : nullptr;
		CVornicSceneNode* next = i + 1 < objects.size() ? objects[i + 1] : nullptr;
		CVornicMessage message(CVornicString(L"eMessageType_SCENENODE_ATTRIBUTE_ASSIGN_REQUEST"));
		message.PerformSetNamedValue(CVornicString(L"sceneNode"), object);
		message.SetNamedValue(CVornicString(L"attributeCategory"), CVornicString(L"sweep-info"));
		message.SetNamedValue(CVornicString(L"attributeSortingKey"), CVornicString(L""));
		message.SetNamedValue(CVornicString(L"attributeName"), CVornicString(L"previous-node"));
		message.PerformSetNamedValue(CVornicString(L"attributeValueObject"), previous);
		manager->DistributeMessage(message, Origin(__LINE__));
		// The same message is sent again with only the attribute name and value replaced; the
		// node, category and sorting key carry over from the first sending.
		message.SetNamedValue(CVornicString(L"attributeName"), CVornicString(L"next-node"));
		message.PerformSetNamedValue(CVornicString(L"attributeValueObject"), next);
		manager->DistributeMessage(message, Origin(__LINE__));
	}
}

bool CVornicSweepEvaluator::EvaluateSweep(CVornicTransformNode* node, CVornicLinePath* path, CVornicLinePath* profile,
	bool applyFollowerRotation, enumFollowerAlignmentMode mode, double extraZRotation, int count)
{
	if (count <= 0 || node == nullptr || path == nullptr || profile == nullptr)
		return false;
	auto* pathComposite = dynamic_cast<CVornicBasicPathComposite*>(path->BasicPath());
	auto* profileComposite = dynamic_cast<CVornicBasicPathComposite*>(profile->BasicPath());
	if (pathComposite == nullptr || profileComposite == nullptr)
		return false;
	CVornicDocument* document = node->Document();

	std::vector<double> parameters;
	pathComposite->SampleForTessellation(parameters);
	std::vector<std::vector<double>> pieces;
	SplitTessellationIntervalsForObjects(parameters, count, pieces);
	std::vector<double> texture;
	SampleTextureIntervalsForCompositePath(pathComposite, texture);
	std::vector<CVornicBasicPath*> profilePaths;
	profileComposite->ListSubPaths(profilePaths);
	// This is decided once for the whole path, so all pieces orient the profile by the same rule
	// and meet at their shared boundaries.
	const bool consistent = IsConsistentNormal(path);
	const bool profileClosed = profileComposite->IsClosed();
	const bool profilePlanar = profile->IsPlanar();
	const bool pathClosed = pathComposite->IsClosed();

	std::vector<CVornic3DObject*> swept;
	for (int b = 0; b < count && static_cast<size_t>(b) < pieces.size(); ++b)
	{
		const std::vector<double>& piece = pieces[b];
		// Copy A takes the placement at sample k and copy B the one at k + 1. A single copy could
		// not hold both.
		CVornicLinePath* copyA = CreateLinePathCopy(profile);
		CVornicLinePath* copyB = CreateLinePathCopy(profile);
		CVornicLinePathAligner alignerA(path, copyA, piece);
		CVornicLinePathAligner alignerB(path, copyB, piece);
		for (CVornicLinePathAligner* aligner : {&alignerA, &alignerB})
		{
			aligner->SetApplyFollowerRotation(applyFollowerRotation);
			aligner->SetExtraZRotation(extraZRotation);
			aligner->SetFollowerAlignmentMode(mode);
			// Normals that switch sides or run close to the tangent would twist the profile, so
			// the aligner is told to disregard them.
			aligner->IgnoreNormalRotation(!consistent);
		}
		const CVornicMatrix world = path->LocalToWorldMatrix(true);

		bool flipped = false;
		CVornic3DVertex profileNormal;
		if (profileClosed && profilePlanar && CVornicEvaluator::getInstance()->EvaluateCurveNormal(profile, profileNormal))
		{
			const CVornic3DVertex t0 = TurnedAsVector(pathComposite->EvaluateDerivative(0.0, false), world);
			// The sweep counts as flipped when the path starts against the profile normal or at
			// right angles to it. A product of -1 or 0 sets the flag, 0.5 does not. Open or
			// non-planar profiles are never flipped.
			flipped = t0 * profileNormal < 1e-9;
		}
		const double sign = flipped ? -1.0 : 1.0;

		alignerA.AlignAtBegin();
		alignerB.AlignAtBegin();
		CVornicMeshRef mesh(document);
		int vertexCount = 0;
		// A piece of m samples gives m - 1 stretches, so a piece with a single sample adds no
		// triangles.
		for (size_t k = 0; k + 1 < piece.size(); ++k)
		{
			alignerA.AlignAt(piece[k], k);
			alignerB.AlignAt(piece[k + 1], k);
			const CVornicMatrix worldA = copyA != nullptr ? copyA->LocalToWorldMatrix(true) : CVornicMatrix();
			const CVornicMatrix worldB = copyB != nullptr ? copyB->LocalToWorldMatrix(true) : CVornicMatrix();
			// The path tangent goes to world space and then back through the inverse placement
			// into the profile's own space, because the cross product below combines it with a
			// derivative of the untransformed profile.
			const CVornic3DVertex tk = TurnedAsVector(TurnedAsVector(pathComposite->EvaluateDerivative(piece[k], false), world), worldA.Inverse());
			const CVornic3DVertex tk1 =
				TurnedAsVector(TurnedAsVector(pathComposite->EvaluateDerivative(piece[k + 1], false), world), worldB.Inverse());
			// The texture interval of a sample; pieces share the path's list, indexed within the piece.
			const double vk = k < texture.size() ? texture[k] : 0.0;
			const double vk1 = k + 1 < texture.size() ? texture[k + 1] : 0.0;
			for (size_t j = 0; j < profilePaths.size(); ++j)
			{
				CVornicBasicPath* sub = profilePaths[j];
				if (sub == nullptr)
					continue;
				std::vector<double> samples;
				sub->SampleForTessellation(samples);
				for (size_t i = 0; i + 1 < samples.size(); ++i)
				{
					auto corner = [&](double s, const CVornicMatrix& placed, const CVornic3DVertex& tangent, double v) {
						QuadCorner c;
						c.position = Placed(sub->Evaluate(s, false), placed);
						// The cross product of profile direction and path tangent is perpendicular
						// to the surface. The sign turns it along with the triangle order chosen
						// below, so both must change together.
						c.normal = TurnedAsVector((sub->EvaluateDerivative(s, false) ^ tangent) * sign, placed);
						// Mapping to the composite's parameter lets u run on across sub paths
						// instead of starting again at each one.
						c.u = profileComposite->MapFromSubPathToComposite(static_cast<int>(j), s);
						c.v = v;
						return c;
					};
					// The order fixes the numbering used by the triangles: v0 and v0 + 1 are
					// sample i on placements A and B, v0 + 2 and v0 + 3 are sample i + 1 on A and
					// B.
					PushCorner(mesh, corner(samples[i], worldA, tk, vk));
					PushCorner(mesh, corner(samples[i], worldB, tk1, vk1));
					PushCorner(mesh, corner(samples[i + 1], worldA, tk, vk));
					PushCorner(mesh, corner(samples[i + 1], worldB, tk1, vk1));
					const int v0 = vertexCount;
					if (flipped)
					{
						// Both branches split the quad along the diagonal from v0 + 1 to v0 + 2;
						// this one lists the corners in reverse order.
						mesh.PushBackTriangle(v0, v0 + 1, v0 + 2);
						mesh.PushBackTriangle(v0 + 3, v0 + 2, v0 + 1);
					}
					else
					{
						mesh.PushBackTriangle(v0 + 2, v0 + 1, v0);
						mesh.PushBackTriangle(v0 + 1, v0 + 2, v0 + 3);
					}
					// Corners are not shared between quads, so the count rises by four each time
					// and must match what PushCorner has added.
					vertexCount += 4;
				}
			}
		}
		CVornic3DObject* object = CVornic3DObject::Create(document);
		object->SetGeometry(mesh);
		object->SetParent(node);
		swept.push_back(object);

		// Only a closed flat outline bounds an area that can be filled, and a closed path has no
		// open ends. Capping moves the follower of aligner A, so it comes after the stretches are
		// built.
		if (profileClosed && !pathClosed && profilePlanar)
		{
			if (b == 0)
				PerformCappingBegin(node, alignerA, flipped);
			if (b == count - 1)
				PerformCappingEnd(node, alignerA, flipped);
		}

		std::vector<CVornic3DObject*> meshes;
		std::vector<CVornic3DObject*> others;
		// The objects are listed from the node rather than taken from the swept list, since caps
		// are not in that list and would otherwise miss the material.
		node->ListSubsiding2Dand3Dobjects(meshes, others);
		CVornicMaterial* material = CreateSweepMaterial();
		for (CVornic3DObject* listed : meshes)
			listed->SetMaterial(material);
	}
	AssignAttributesToSweepObjects(swept);
	return true;
}

bool CVornicSweepEvaluator::EvaluateExtrude(CVornicTransformNode* node, CVornicLinePath* profile, double distance)
{
	if (node == nullptr || profile == nullptr || profile->BasicPath() == nullptr)
		return false;
	const CVornic3DVertex c = profile->BoundingBox(true, 0).Center();
	const CVornic3DVertex n = TurnedAsVector(profile->BasicPath()->EvaluateNormal(0.5, false), profile->LocalToWorldMatrix(true));
	const CVornicMatrix remembered = profile->PivoteTransform();
	CVornicMatrix centred = remembered;
	// The box centre is carried into the profile's local space, as it becomes the translation
	// column of the pivot there. The rest of the pivot matrix is kept.
	const CVornic3DVertex local = Placed(c, profile->LocalMatrix().Inverse());
	centred.SetM(0, 3, local.X());
	centred.SetM(1, 3, local.Y());
	centred.SetM(2, 3, local.Z());
	profile->SetPivoteTransform(centred);

	CVornicBasicPathComposite* straight = new CVornicBasicPathComposite();
	// With centre (1, 2, 0), normal (0, 0, 1) and distance 5 the line runs from (1, 2, 0) to (1,
	// 2, 5).
	straight->PushSubPath(new CVornicBasicPathLineSegment(CVornicNormal(c, n), CVornicNormal(c + n * distance, n)));
	CVornicLinePath* line = CVornicLinePath::Create(TemporaryDocument());
	line->SetBasicPath(straight);
	const bool result = EvaluateSweep(node, line, profile, false, eFollowerAlignmentMode_Normal, 0.0, 1);
	line->MarkAsDeleted(true);
	// The pivot was changed on the caller's own profile, so it is put back whether or not the
	// sweep succeeded.
	profile->SetPivoteTransform(remembered);
	return result;
}

} // namespace Vornic
