#pragma once

#include "VornicArchivable.h"
#include "VornicEntity.h"
#include "VornicString.h"

#include <map>
#include <utility>
#include <vector>

namespace Vornic
{

class CVornicSceneNode;

// One clause of a scene-node query: a statement that compares one property of a node with a
// value through a verb, or an AND / OR of sub-clauses. A clause owns its sub-clauses.
class CVornicSceneNodeQueryClause : public CVornicArchivable
{
public:
	enum : int
	{
		eClauseType_Statement = 0,
		eClauseType_Or = 1,
		eClauseType_And = 2,
	};
	enum : int
	{
		eLeafProperty_Name = 1,
		eLeafProperty_AttributeName = 2,
		eLeafProperty_AttributeValue = 3,
	};
	// Operand text and its value type ("number" or "string").
	using Parameter = std::pair<CVornicString, CVornicString>;
	using Parameters = std::map<CVornicString, Parameter>;

	CVornicSceneNodeQueryClause();
	// A deep copy: the copy owns copies of the sub-clauses. A clause frees its sub-clauses, so a
	// copy sharing them would free them a second time.
	CVornicSceneNodeQueryClause(const CVornicSceneNodeQueryClause& other);
	CVornicSceneNodeQueryClause& operator=(const CVornicSceneNodeQueryClause&) = delete;
	~CVornicSceneNodeQueryClause() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	bool EvaluateStatment(CVornicSceneNode* node);
	bool EvaluateLeafNode(CVornicSceneNode* node);
	static bool IsNumberVerb(CVornicString verb);
	static bool CompareValueVerbWithNumberProperty(double value, CVornicString verb, double property);
	static bool CompareValueVerbWithStringProperty(CVornicString value, CVornicString verb, CVornicString property);
	CVornicString GenerateDescription();
	CVornicString GenerateLeafNodeDescription();
	bool IsValid();
	bool IsLeafNodeValid();
	void FixWrongType();

	// The operand under the key; a missing key is added with two empty strings.
	Parameter& GetParameter(const CVornicString& key);
	void SetParameter(const CVornicString& key, const CVornicString& text, const CVornicString& valueType = CVornicString());
	const Parameters& GetParameters() const { return m_parameters; }

	// Takes the clause over. Null, the clause itself or a clause that holds this one is refused.
	bool AddSubClause(CVornicSceneNodeQueryClause* clause);
	const std::vector<CVornicSceneNodeQueryClause*>& SubClauses() const { return m_subClauses; }
	void ClearSubClauses();

	int clauseType = eClauseType_Statement;
	int leafProperty = 0;

private:
	bool Holds(const CVornicSceneNodeQueryClause* clause, int depth) const;
	bool Evaluate(CVornicSceneNode* node, int depth);
	CVornicString Describe(int depth);
	bool Validate(int depth);

	Parameters m_parameters;
	std::vector<CVornicSceneNodeQueryClause*> m_subClauses;
};

// A document entity that selects scene nodes through a tree of clauses; it owns the tree.
class CVornicSceneNodeQuery : public CVornicEntity
{
public:
	static CVornicSceneNodeQuery* Create(CVornicDocument* document);

	CVornicSceneNodeQuery();
	// The copy owns a copy of the clause tree.
	CVornicSceneNodeQuery(const CVornicSceneNodeQuery& other);
	CVornicSceneNodeQuery& operator=(const CVornicSceneNodeQuery&) = delete;
	~CVornicSceneNodeQuery() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	enumEntityType EntityType() const override { return eEntityType_SCENE_NODE_QUERY; }

	// Takes the clause over; the previous root is deleted.
	void SetRootClause(CVornicSceneNodeQueryClause* clause);
	CVornicSceneNodeQueryClause* GetRootClause() const { return m_rootClause; }

private:
	CVornicSceneNodeQueryClause* m_rootClause = nullptr;
};

} // namespace Vornic
