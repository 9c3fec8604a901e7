#include "VornicLinePathGenerationTools.h"

#include "Vornic2DGeometry.h"
#include "Vornic3DObject.h"
#include "Vornic3DVectorsTable.h"
#include "VornicBasicPathComposite.h"
#include "VornicBasicPathLineSegment.h"
#include "VornicBasicTable.h"
#include "VornicBoundingBox.h"
#include "VornicEdge.h"
#include "VornicGeometry.h"
#include "VornicLinePath.h"
#include "VornicLoop.h"
#include "VornicLoops.h"
#include "VornicPolyLinesTable.h"
#include "VornicVerticiesTable.h"

#include <deque>
#include <memory>

namespace Vornic
{

namespace
{

// Segments not yet linked into a composite are owned here and released with the list.
using SegmentList = std::deque<CVornicPtr<CVornicBasicPathLineSegment>>;

constexpr double kTouching = 1e-9;

SegmentList from_edge_to_line_segments(CVornicEdge* edge, CVornicBasicVerticesTable* vertices, const CVornicMatrix& matrix)
{
	SegmentList segments;
	if (edge == nullptr || vertices == nullptr || edge->NumberOfPoints() < 2)
		return segments;
	const CVornic3DVertex up(0, 0, 1);
	for (unsigned int i = 0; i + 1 < edge->NumberOfPoints(); ++i)
	{
		const unsigned long a = edge->VertexIndex(i);
		const unsigned long b = edge->VertexIndex(i + 1);
		// An index outside the table names no point: the segment is left out.
		if (a >= vertices->Size() || b >= vertices->Size())
			continue;
		CVornicNormal first(*vertices->At(a), up);
		CVornicNormal second(*vertices->At(b), up);
		first.ModifyByTransform(matrix);
		second.ModifyByTransform(matrix);
		segments.emplace_back(new CVornicBasicPathLineSegment(first, second));
	}
	return segments;
}

SegmentList from_loop_to_line_segments(CVornicLoop* loop, CVornicBasicVerticesTable* vertices, const CVornicMatrix& matrix)
{
	SegmentList segments;
	if (loop == nullptr)
		return segments;
	for (size_t i = 0; i < loop->NumberOfEdges(); ++i)
	{
		SegmentList own = from_edge_to_line_segments(loop->EdgeAt(i), vertices, matrix);
		for (auto& segment : own)
			segments.push_back(std::move(segment));
	}
	return segments;
}

CVornicBasicPathComposite* arrange_line_segments_into_composite_path(SegmentList& segments)
{
	CVornicBasicPathComposite* composite = new CVornicBasicPathComposite();
	if (segments.empty())
		return composite;
	std::vector<CVornicBasicPathLineSegment*> chain;
	CVornicPtr<CVornicBasicPathLineSegment> first = segments.front();
	segments.pop_front();
	chain.push_back(first.get());
	composite->PushSubPath(first.get());
	CVornic3DVertex end = first->PointB()->Point();
	size_t i = 0;
	while (!segments.empty() && i < segments.size())
	{
		CVornicBasicPathLineSegment* segment = segments[i].get();
		bool linked = false;
		if (segment->PointA()->Point().Distance(end) < kTouching)
			linked = true;
		else if (segment->PointB()->Point().Distance(end) < kTouching)
		{
			segment->SwapEnds();
			linked = true;
		}
		if (!linked)
		{
			++i;
			continue;
		}
		chain.push_back(segment);
		composite->PushSubPath(segment);
		end = segment->PointB()->Point();
		std::swap(segments[i], segments.front());
		segments.pop_front();
		i = 0;
	}
	if (composite->GetSubPathsCount() >= 3 && first->PointA()->Point().Distance(end) < kTouching)
		composite->SetClosed(true, true);
	const CVornic3DVertex q1 = composite->Evaluate(0.25, false);
	const CVornic3DVertex q2 = composite->Evaluate(0.5, false);
	const CVornic3DVertex q3 = composite->Evaluate(0.75, false);
	CVornic3DVertex normal = (q2 - q1) ^ (q3 - q2);
	normal.Normalize();
	for (CVornicBasicPathLineSegment* segment : chain)
		segment->SetNormals(normal);
	composite->InvalidatePathEvaluation();
	return composite;
}

CVornicLinePath* MakeLinePath(SegmentList& segments, CVornicDocument* document)
{
	CVornicBasicPathComposite* composite = arrange_line_segments_into_composite_path(segments);
	CVornicLinePath* path = CVornicLinePath::Create(document);
	path->SetBasicPath(composite);
	CVornicLinePathGenerationTools::AlignPathPivot(path);
	return path;
}

} // namespace

CVornicLinePath* CVornicLinePathGenerationTools::From3DObjectToLinePath(CVornic3DObject* object, CVornicDocument* document)
{
	CVornicGeometry* geometry = object != nullptr ? object->Geometry() : nullptr;
	CVornicPolyLinesTable* lines = geometry != nullptr ? geometry->PolyLinesTable() : nullptr;
	if (lines == nullptr || lines->Size() == 0)
		return nullptr;
	CVornicVerticiesTable* table = geometry->VerticiesTable();
	CVornicBasicVerticesTable* vertices = table != nullptr ? table->BasicTable() : nullptr;
	SegmentList segments = from_loop_to_line_segments(lines->AsLoop(), vertices, object->LocalToWorldMatrix(true));
	if (segments.empty())
		return nullptr;
	return MakeLinePath(segments, document);
}

CVornicLinePath* CVornicLinePathGenerationTools::FromEdgeDescriptorToLinePath(const CVornicEdgeDescriptor& descriptor, bool wholeLoop,
	CVornicDocument* document)
{
	auto* object = dynamic_cast<CVornic3DObject*>(descriptor.getEdgeObject().Entity());
	CVornic2DGeometry* flat = object != nullptr ? object->Get2DGeometry() : nullptr;
	auto* loops = flat != nullptr ? dynamic_cast<CVornicLoops*>(flat->GetBasic2DGeometry()) : nullptr;
	if (loops == nullptr)
		return nullptr;
	std::vector<CVornicLoop*> list;
	loops->LoopsTable(list);
	const int loopIndex = descriptor.getEdgLoopIndex();
	if (loopIndex < 0 || static_cast<size_t>(loopIndex) >= list.size() || list[loopIndex] == nullptr)
		return nullptr;
	CVornicLoop* loop = list[loopIndex];
	const int edgeIndex = descriptor.getEdgIndex();
	CVornicEdge* edge = edgeIndex >= 0 ? loop->EdgeAt(static_cast<size_t>(edgeIndex)) : nullptr;
	if (edge == nullptr)
		return nullptr;
	const CVornicMatrix world = object->LocalToWorldMatrix(true);
	SegmentList segments = wholeLoop ? from_loop_to_line_segments(loop, loops->VerticiesTable(), world)
									 : from_edge_to_line_segments(edge, loops->VerticiesTable(), world);
	if (segments.empty())
		return nullptr;
	return MakeLinePath(segments, document);
}

void CVornicLinePathGenerationTools::AlignPathPivot(CVornicLinePath* linePath)
{
	if (linePath == nullptr || linePath->BasicPath() == nullptr)
		return;
	const CVornic3DVertex n = linePath->BasicPath()->EvaluateNormal(0.0, false);
	CVornicMatrix pivot = CVornicMatrix::CreateRotation(CVornic3DVertex(0, 0, 1), n, CVornic3DVertex()) * linePath->PivoteTransform();
	const CVornic3DVertex c = linePath->BoundingBox(true, 0).Center();
	pivot.SetM(0, 3, c.X());
	pivot.SetM(1, 3, c.Y());
	pivot.SetM(2, 3, c.Z());
	linePath->SetPivoteTransform(pivot);
	linePath->SetPivotDefault(false);
}

} // namespace Vornic
