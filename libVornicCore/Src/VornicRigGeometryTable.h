#pragma once

#include "VornicGeneralEntity.h"
#include "VornicID.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace Vornic
{

class CVornicGeometry;
class CVornicSkeletonJoint;
class CVornicVerticiesNormalsTable;
class CVornicVerticiesTable;

// The skinning weights of one mesh, kept both by joint and by vertex so that either look-up is
// direct, with links to the mesh's unskinned vertex and normal tables. The two maps describe one
// relation but each operation states which of them it changes.
class CVornicRigGeometryTable : public CVornicGeneralEntity
{
public:
	static constexpr unsigned int kFirstVersion = 12500;
	using Weights = std::map<unsigned int, double>;

	// Stored in the document (null: the active document).
	explicit CVornicRigGeometryTable(CVornicDocument* document);
	CVornicRigGeometryTable(const CVornicRigGeometryTable& other);
	~CVornicRigGeometryTable() override;

	static CVornicRigGeometryTable* Create(CVornicDocument* document);

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	// Replaces the joint's by-joint weights; by-vertex weights are only added where missing.
	void SetSkeletonJointData(CVornicID joint, Weights weights);
	void SetSkeletonJointData(CVornicSkeletonJoint* joint, Weights weights);
	// Adds the pair to both maps where it is missing; existing weights never change.
	void SetSkeletonJointData(CVornicSkeletonJoint* joint, unsigned int vertex, double weight);

	// The joint's by-joint weights (an empty entry is made for an unknown joint).
	Weights GetVertexInfluences(CVornicSkeletonJoint* joint);
	// The joints weighting the vertex, in joint ID order; a joint that no longer resolves is null.
	std::vector<std::pair<CVornicSkeletonJoint*, double>> GetSkeletonJointWeight(unsigned int vertex);
	// The live joints of the by-joint map, in ID order.
	std::vector<CVornicSkeletonJoint*> GetSkeletonJoints() const;
	std::vector<unsigned int> GetVerticesIndices() const;
	CVornicSkeletonJoint* GetSkeletonRoot() const;

	void AddGeometryToGeometriesReferencingThisTable(CVornicGeometry* geometry);
	void RemoveGeometryFromGeometriesReferencingThisTable(CVornicGeometry* geometry);
	std::vector<CVornicGeometry*> ListGeometriesReferencingThisTable() const;

	void SetNonBakedVerticesTable(CVornicVerticiesTable* table) { m_unskinnedVertices = table; }
	CVornicVerticiesTable* GetNonBakedVerticesTable() const { return m_unskinnedVertices; }
	void SetNonBakedVerticesNormalsTable(CVornicVerticiesNormalsTable* table) { m_unskinnedNormals = table; }
	CVornicVerticiesNormalsTable* GetNonBakedVerticesNormalsTable() const { return m_unskinnedNormals; }

	// Scales the weights of every vertex whose sum is outside [0.99, 1.01] to sum to one, and
	// then rebuilds the by-joint map from the by-vertex map.
	void NormalizeWeights();
	// Moves every joint's weights to its replacement; joints without one lose their weights. A
	// joint missing from the map gets a null entry there.
	void ReplaceJoints(std::map<CVornicSkeletonJoint*, CVornicSkeletonJoint*>& replacement);
	void RemoveInfluencedVertix(unsigned int vertex);

	const std::map<CVornicID, Weights>& WeightsByJoint() const { return m_byJoint; }
	const std::map<unsigned int, std::map<CVornicID, double>>& WeightsByVertex() const { return m_byVertex; }

private:
	std::map<CVornicID, Weights> m_byJoint;
	std::map<unsigned int, std::map<CVornicID, double>> m_byVertex;
	CVornicVerticiesTable* m_unskinnedVertices = nullptr;
	CVornicVerticiesNormalsTable* m_unskinnedNormals = nullptr;
	std::set<CVornicID> m_geometries;
};

} // namespace Vornic
