/*
 * Spreads selected nodes apart according to how far a dragger matrix has been stretched. The
 * constructor records each node's world centre, its starting local matrix and the dragger's axis
 * lengths. Explode compares the current axis lengths with those, restores the starting matrices
 * and then handles the three axes in turn: nodes are grouped into layers by their recorded
 * centres, and each layer is shifted away from the dragger's origin.
 */
#include "VornicExplodedView.h"

#include "VornicBoundingBox.h"
#include "VornicNodePath.h"
#include "VornicSceneNode.h"
#include "VornicTransform.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vornic
{

namespace
{
constexpr double kTolerance = 1e-9;

CVornic3DVertex Transformed(const CVornicMatrix& matrix, CVornic3DVertex point)
{
	point.ModifyByTransform(matrix);
	return point;
}

// Ascending, with NaN keys last, so that sorting stays well defined on bad geometry.
bool KeyLess(double a, double b)
{
	if (std::isnan(a))
		return false;
	if (std::isnan(b))
		return true;
	return a < b;
}

// Ratios of 1.0 and 2.5 pass, while 0.5, NaN and infinity are refused. The tolerance lets through
// a ratio that rounding has put just under 1.
bool IsRefusedRatio(double ratio)
{
	return !std::isfinite(ratio) || (ratio < 1.0 && std::abs(ratio - 1.0) > kTolerance);
}
} // namespace

CVornicExplodedView::CVornicExplodedView(std::vector<CVornicNodePath>& paths, CVornicMatrix dragger)
{
	for (CVornicNodePath& path : paths)
	{
		CVornicSceneNode* node = path.SceneNode();
		if (node == nullptr)
			continue;
		CVornicTransform* transform = node->LocalTransform();
		if (transform == nullptr)
			continue;
		// A node without a valid box is placed by its local origin instead.
		CVornic3DVertex centre(0, 0, 0);
		const CVornicBoundingBox box = node->BoundingBox(false, 0);
		if (box.IsValid())
			centre = box.Center();
		m_centres[node] = Transformed(node->LocalToWorldMatrix(true), centre);
		m_startingMatrices[node] = transform->Matrix();
	}
	// Subtracting the transformed origin removes the dragger's translation, leaving only the
	// length of each axis.
	const CVornic3DVertex origin = Transformed(dragger, CVornic3DVertex(0, 0, 0));
	m_initialAxisLengths = CVornic3DVertex((Transformed(dragger, CVornic3DVertex(1, 0, 0)) - origin).Length(),
		(Transformed(dragger, CVornic3DVertex(0, 1, 0)) - origin).Length(), (Transformed(dragger, CVornic3DVertex(0, 0, 1)) - origin).Length());
}

CVornic3DVertex CVornicExplodedView::ComputeDraggerArrows(CVornicMatrix dragger, CVornic3DVertex& origin, CVornic3DVertex& x,
	CVornic3DVertex& y, CVornic3DVertex& z)
{
	origin = Transformed(dragger, CVornic3DVertex(0, 0, 0));
	const CVornic3DVertex axes[3] = {Transformed(dragger, CVornic3DVertex(1, 0, 0)) - origin, Transformed(dragger, CVornic3DVertex(0, 1, 0)) - origin,
		Transformed(dragger, CVornic3DVertex(0, 0, 1)) - origin};
	CVornic3DVertex* units[3] = {&x, &y, &z};
	const double initial[3] = {m_initialAxisLengths.X(), m_initialAxisLengths.Y(), m_initialAxisLengths.Z()};
	double ratios[3] = {1, 1, 1};
	for (int i = 0; i < 3; ++i)
	{
		*units[i] = axes[i];
		units[i]->Normalize();
		// An axis that started at length 2 and is now 3 long has ratio 1.5. One that started at
		// length zero keeps ratio 1 and so moves nothing.
		if (initial[i] > 0)
			ratios[i] = axes[i].Length() / initial[i];
	}
	return CVornic3DVertex(ratios[0], ratios[1], ratios[2]);
}

bool CVornicExplodedView::Explode(CVornicMatrix& dragger, CVornicMatrix previous)
{
	CVornic3DVertex origin, x, y, z;
	CVornic3DVertex ratios = ComputeDraggerArrows(dragger, origin, x, y, z);
	bool accepted = true;
	// One refused axis refuses the whole drag; all three ratios are then recomputed from previous,
	// which is not tested again.
	if (IsRefusedRatio(ratios.X()) || IsRefusedRatio(ratios.Y()) || IsRefusedRatio(ratios.Z()))
	{
		accepted = false;
		dragger = previous;
		ratios = ComputeDraggerArrows(previous, origin, x, y, z);
	}
	// Without this reset, each call would add its shifts to those of the call before.
	for (auto& [node, matrix] : m_startingMatrices)
		if (CVornicTransform* transform = node->LocalTransform())
			transform->LoadMatrix(matrix);
	ComputeAxisTranslation(origin, ratios.X(), x);
	ComputeAxisTranslation(origin, ratios.Y(), y);
	ComputeAxisTranslation(origin, ratios.Z(), z);
	return accepted;
}

// Sorts the nodes by the dot product of centre and direction and starts a new layer when a key
// lies more than 1% of the total spread from the layer's first key. With keys 0, 0.6, 1.2 and 100
// the tolerance is 1, which gives layers at 0.3 (two nodes), 1.2 and 100.
void CVornicExplodedView::ComputeLayers(CVornic3DVertex direction, std::map<double, std::vector<CVornicSceneNode*>>& layers)
{
	if (m_centres.empty())
		return;
	std::vector<std::pair<double, CVornicSceneNode*>> keyed;
	keyed.reserve(m_centres.size());
	for (const auto& [node, centre] : m_centres)
		keyed.emplace_back(centre * direction, node);
	std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return KeyLess(a.first, b.first); });

	// The extremes are not read off the sorted ends because NaN keys sit last; std::min and
	// std::max keep their first argument when the second is NaN.
	double smallest = keyed.front().first, largest = keyed.front().first;
	for (const auto& entry : keyed)
	{
		smallest = std::min(smallest, entry.first);
		largest = std::max(largest, entry.first);
	}
	const double tolerance = (largest - smallest) * 0.01;

	std::vector<CVornicSceneNode*> group;
	double reference = keyed.front().first;
	double sum = 0;
	auto close = [&]() {
		if (!group.empty())
			layers[sum / static_cast<double>(group.size())] = group;
	};
	for (const auto& [key, node] : keyed)
	{
		if (std::abs(key - reference) <= tolerance)
		{
			group.push_back(node);
			sum += key;
			continue;
		}
		close();
		group.assign(1, node);
		// Distances are measured from the first key of a layer, not the latest, so a chain of
		// close nodes cannot grow into one endless layer.
		reference = key;
		sum = key;
	}
	// The loop closes a layer only when the next one begins, so the last is closed here.
	close();
}

void CVornicExplodedView::ComputeAxisTranslation(CVornic3DVertex origin, double ratio, CVornic3DVertex axis)
{
	std::map<double, std::vector<CVornicSceneNode*>> layers;
	ComputeLayers(axis, layers);
	if (!std::isfinite(ratio) || ratio <= 1.0 || std::abs(ratio - 1.0) <= kTolerance)
		return;
	const double position = origin * axis;
	// Layers at 2, 5 and 9 with the dragger at 5 are split into 5 and 9 here and 2 in the second
	// loop, each going outwards. Distances below the dragger are negative, which turns the shift
	// the other way.
	for (auto it = layers.lower_bound(position); it != layers.end(); ++it)
		ApplyTranslationOnLayer(it->second, 0.0, ratio, it->first - position, axis);
	for (auto it = std::make_reverse_iterator(layers.lower_bound(position)); it != layers.rend(); ++it)
		ApplyTranslationOnLayer(it->second, 0.0, ratio, it->first - position, axis);
}

// Moves larger nodes further than smaller ones in the same layer. With ratio 2 and distance 10 the
// amount is 7: the node with the largest radius moves 14, one half that size 10.5. A layer level
// with the dragger stays in place.
double CVornicExplodedView::ApplyTranslationOnLayer(std::vector<CVornicSceneNode*>& nodes, double, double ratio, double distance, CVornic3DVertex axis)
{
	if (std::abs(distance) < kTolerance || nodes.empty())
		return 0.0;
	std::vector<std::pair<double, CVornicSceneNode*>> sized;
	sized.reserve(nodes.size());
	for (CVornicSceneNode* node : nodes)
	{
		const CVornicBoundingBox box = node->BoundingBox(true, 0);
		sized.emplace_back(box.IsValid() ? box.Radius() : 0.0, node);
	}
	std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return KeyLess(a.first, b.first); });
	// Starting above zero keeps the divisions below defined when every radius is zero.
	double largest = kTolerance;
	for (const auto& entry : sized)
		largest = std::max(largest, entry.first);
	const double amount = (ratio - 1.0) * distance * 0.7;
	for (const auto& [radius, node] : sized)
	{
		CVornicTransform* transform = node->LocalTransform();
		if (transform == nullptr)
			continue;
		const CVornic3DVertex shift = axis * (amount * radius / largest + amount);
		const CVornicMatrix translation = CVornicMatrix::CreateTranslation(shift.X(), shift.Y(), shift.Z());
		const CVornicMatrix local = transform->Matrix();
		const CVornicMatrix parents = node->LocalToWorldMatrix(false);
		// The shift is given in world axes, but the node stores a local matrix. Wrapping the
		// translation in the parents' matrix and its inverse makes parents times the new local
		// matrix equal translation times the old world placement.
		transform->LoadMatrix(parents.Inverse() * translation * parents * local);
	}
	// Gives the size-dependent part of the smallest node's shift, without the amount common to the
	// layer.
	return amount * sized.front().first / largest;
}

} // namespace Vornic
