/*
 * Evaluates, describes, checks and archives the clause tree of a scene-node query. Evaluation,
 * description and validation each walk the tree recursively from a public entry that starts at
 * depth 0, and hand statements to a leaf method that reads the operands from the parameter map by
 * key. The verb text decides whether a statement compares numbers or strings. Archiving recurses
 * through the archive instead of a depth argument, so the clauses in progress are tracked per
 * thread. The query entity owns the root clause and each clause its sub-clauses, so deleting the
 * root frees the whole tree.
 */
#include "VornicSceneNodeQuery.h"

#include "VornicArchiveBase.h"
#include "VornicMetaData.h"
#include "VornicSceneNode.h"

#include <algorithm>

namespace Vornic
{

namespace
{
constexpr unsigned int kQueryVersion = 12521;
// Walks over deeper trees stop there: such a tree is false, invalid and undescribed.
constexpr int kMaxClauseDepth = 64;
// Archives refuse clause trees nested deeper than this. Writing describes every nested record
// again, so the work doubles with each level.
constexpr int kMaxArchivedDepth = 16;
// The clauses being read or written on this thread, innermost last; a clause appears again
// while its own record is being described.
thread_local std::vector<const CVornicSceneNodeQueryClause*> t_archiving;
// The number of different clauses in t_archiving, which is what the depth limit is tested against:
// the list itself grows each time a clause is described again. With A, B, A in the list this is 2.
thread_local int t_archivingDistinct = 0;

const CVornicString kName(L"Name");
const CVornicString kValue(L"Value");
const CVornicString kVerb(L"Verb");
const CVornicString kNumber(L"number");
const CVornicString kString(L"string");

bool VerbIs(CVornicString verb, const wchar_t* text)
{
	return verb.IsEqualTo(CVornicString(text), true);
}

// Registers a clause for the time of one ArchiveReadWrite call, whichever way that call returns.
// The fresh flag is worked out before the push; afterwards the clause would find itself.
struct ArchivingScope
{
	explicit ArchivingScope(const CVornicSceneNodeQueryClause* clause)
		: fresh(std::find(t_archiving.begin(), t_archiving.end(), clause) == t_archiving.end())
	{
		t_archiving.push_back(clause);
		if (fresh)
			++t_archivingDistinct;
	}
	~ArchivingScope()
	{
		t_archiving.pop_back();
		if (fresh)
			--t_archivingDistinct;
	}
	ArchivingScope(const ArchivingScope&) = delete;
	ArchivingScope& operator=(const ArchivingScope&) = delete;
	bool fresh;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// CVornicSceneNodeQueryClause

CVornicSceneNodeQueryClause::CVornicSceneNodeQueryClause() = default;

CVornicSceneNodeQueryClause::CVornicSceneNodeQueryClause(const CVornicSceneNodeQueryClause& other)
	: CVornicArchivable(other)
	, clauseType(other.clauseType)
	, leafProperty(other.leafProperty)
	, m_parameters(other.m_parameters)
{
	for (const CVornicSceneNodeQueryClause* clause : other.m_subClauses)
		m_subClauses.push_back(new CVornicSceneNodeQueryClause(*clause));
}

CVornicSceneNodeQueryClause::~CVornicSceneNodeQueryClause()
{
	ClearSubClauses();
}

void CVornicSceneNodeQueryClause::ClearSubClauses()
{
	for (CVornicSceneNodeQueryClause* clause : m_subClauses)
		delete clause;
	m_subClauses.clear();
}

bool CVornicSceneNodeQueryClause::Holds(const CVornicSceneNodeQueryClause* clause, int depth) const
{
	// Beyond the limit the answer is true, so AddSubClause refuses a clause rather than accept one
	// that might close a cycle further down.
	if (depth > kMaxClauseDepth)
		return true;
	for (const CVornicSceneNodeQueryClause* sub : m_subClauses)
		if (sub == clause || sub->Holds(clause, depth + 1))
			return true;
	return false;
}

bool CVornicSceneNodeQueryClause::AddSubClause(CVornicSceneNodeQueryClause* clause)
{
	// Adding a clause that holds this one would make a cycle, and adding one already below this
	// one would have it deleted twice. After false the caller still owns the clause.
	if (clause == nullptr || clause == this || clause->Holds(this, 0) || Holds(clause, 0))
		return false;
	m_subClauses.push_back(clause);
	return true;
}

CVornicSceneNodeQueryClause::Parameter& CVornicSceneNodeQueryClause::GetParameter(const CVornicString& key)
{
	// operator[] adds a missing key, so reading an operand can grow the map; evaluating and
	// describing are therefore not const.
	return m_parameters[key];
}

void CVornicSceneNodeQueryClause::SetParameter(const CVornicString& key, const CVornicString& text, const CVornicString& valueType)
{
	m_parameters[key] = Parameter(text, valueType);
}

bool CVornicSceneNodeQueryClause::EvaluateStatment(CVornicSceneNode* node)
{
	return Evaluate(node, 0);
}

bool CVornicSceneNodeQueryClause::Evaluate(CVornicSceneNode* node, int depth)
{
	if (depth > kMaxClauseDepth)
		return false;
	switch (clauseType)
	{
	case eClauseType_Statement:
		return EvaluateLeafNode(node);
	case eClauseType_And:
		// Stops at the first clause that fails. With no sub-clauses AND is true, while OR below is
		// false.
		for (CVornicSceneNodeQueryClause* clause : m_subClauses)
			if (!clause->Evaluate(node, depth + 1))
				return false;
		return true;
	case eClauseType_Or:
		for (CVornicSceneNodeQueryClause* clause : m_subClauses)
			if (clause->Evaluate(node, depth + 1))
				return true;
		return false;
	default:
		return false;
	}
}

bool CVornicSceneNodeQueryClause::EvaluateLeafNode(CVornicSceneNode* node)
{
	if (node == nullptr || node->IsDeleted())
		return false;
	if (leafProperty == eLeafProperty_Name)
	{
		const CVornicString value = GetParameter(kValue).first;
		const CVornicString verb = GetParameter(kVerb).first;
		const CVornicString name = node->Name();
		// An empty operand or name does not match, not even with a negative verb such as "is not".
		if (verb.IsEmpty() || value.IsEmpty() || name.IsEmpty())
			return false;
		// Both texts are turned into numbers and the node's side stands on the left: name "12",
		// verb ">" and value "5" test 12 > 5, which holds.
		if (IsNumberVerb(verb))
			return CompareValueVerbWithNumberProperty(value.ToDouble(), verb, name.ToDouble());
		return CompareValueVerbWithStringProperty(value, verb, name);
	}
	if (leafProperty == eLeafProperty_AttributeValue || leafProperty == eLeafProperty_AttributeName)
	{
		const bool byValue = leafProperty == eLeafProperty_AttributeValue;
		const CVornicString attribute = byValue ? GetParameter(kName).first : CVornicString();
		const CVornicString value = GetParameter(kValue).first;
		const CVornicString verb = GetParameter(kVerb).first;
		const CVornicMetaData* metaData = &node->MetaData();
		if ((byValue && attribute.IsEmpty()) || value.IsEmpty() || verb.IsEmpty() || metaData->IsEmpty())
			return false;
		const bool number = IsNumberVerb(verb);
		auto compare = [&](const CVornicString& property) {
			return number ? CompareValueVerbWithNumberProperty(value.ToDouble(), verb, property.ToDouble())
						  : CompareValueVerbWithStringProperty(value, verb, property);
		};
		std::map<CVornicString, std::vector<std::pair<CVornicString, CVornicString>>> categories;
		metaData->ListNamedValues(categories, false);
		// One matching category is enough, for negative verbs as well: with Colour "red" in one
		// category and "blue" in another, "is not" with "red" holds through the second.
		for (const auto& category : categories)
		{
			if (byValue)
			{
				// The first attribute of that name in the category, in the order it was added.
				std::vector<CVornicString> values;
				if (metaData->GetPushedValue(values, attribute, category.first) && !values.empty() && compare(values.front()))
					return true;
			}
			else
			{
				for (const auto& entry : category.second)
					if (compare(entry.first))
						return true;
			}
		}
		return false;
	}
	return false;
}

// Picks the comparison for a statement and must list the same verbs as
// CompareValueVerbWithNumberProperty: a verb missing here goes to the string comparison, which
// does not know it and gives false.
bool CVornicSceneNodeQueryClause::IsNumberVerb(CVornicString verb)
{
	return VerbIs(verb, L"==") || VerbIs(verb, L"<") || VerbIs(verb, L">");
}

bool CVornicSceneNodeQueryClause::CompareValueVerbWithNumberProperty(double value, CVornicString verb, double property)
{
	if (VerbIs(verb, L"=="))
		return property == value;
	if (VerbIs(verb, L"<"))
		return property < value;
	if (VerbIs(verb, L">"))
		return property > value;
	return false;
}

// The node's property is the subject and value the operand: property "Wall 01" begins with value
// "Wall". The verb texts are archived with the parameters, so a verb renamed here would no longer
// match stored queries. An unknown verb gives false.
bool CVornicSceneNodeQueryClause::CompareValueVerbWithStringProperty(CVornicString value, CVornicString verb, CVornicString property)
{
	if (VerbIs(verb, L"is"))
		return property.IsEqualTo(value, true);
	if (VerbIs(verb, L"is not"))
		return !property.IsEqualTo(value, true);
	if (VerbIs(verb, L"contain"))
		return property.Contains(value, true);
	if (VerbIs(verb, L"does not contain"))
		return !property.Contains(value, true);
	if (VerbIs(verb, L"begins with"))
		return property.StartsWith(value, false);
	if (VerbIs(verb, L"ends with"))
		return property.EndsWith(value, false);
	return false;
}

CVornicString CVornicSceneNodeQueryClause::GenerateDescription()
{
	return Describe(0);
}

CVornicString CVornicSceneNodeQueryClause::Describe(int depth)
{
	if (depth > kMaxClauseDepth)
		return CVornicString();
	if (clauseType == eClauseType_Statement)
		return GenerateLeafNodeDescription();
	if (clauseType != eClauseType_And && clauseType != eClauseType_Or)
		return CVornicString();
	const CVornicString separator(clauseType == eClauseType_And ? L"\nAND " : L"\nOR\n ");
	CVornicString text;
	bool first = true;
	for (CVornicSceneNodeQueryClause* clause : m_subClauses)
	{
		// Separators go only between clauses: an AND of two name statements reads (Name is "A"), a
		// line break, then AND (Name is "B").
		if (!first)
			text += static_cast<const wchar_t*>(separator);
		first = false;
		text += L"(";
		// The temporary string lives until the end of this statement, so the pointer is good for
		// the append.
		text += static_cast<const wchar_t*>(clause->Describe(depth + 1));
		text += L")";
	}
	return text;
}

CVornicString CVornicSceneNodeQueryClause::GenerateLeafNodeDescription()
{
	auto quoted = [](const CVornicString& operand) { return CVornicString(L"\"") + operand + CVornicString(L"\""); };
	switch (leafProperty)
	{
	case eLeafProperty_Name:
		return CVornicString(L"Name ") + GetParameter(kVerb).first + CVornicString(L" ") + quoted(GetParameter(kValue).first);
	case eLeafProperty_AttributeName:
		return CVornicString(L"Has an attribute that ") + GetParameter(kVerb).first + CVornicString(L" ") +
			quoted(GetParameter(kValue).first);
	case eLeafProperty_AttributeValue:
		return CVornicString(L"has attribute ") + quoted(GetParameter(kName).first) + CVornicString(L" and its value ") +
			GetParameter(kVerb).first + CVornicString(L" ") + quoted(GetParameter(kValue).first);
	default:
		return CVornicString();
	}
}

bool CVornicSceneNodeQueryClause::IsValid()
{
	return Validate(0);
}

bool CVornicSceneNodeQueryClause::Validate(int depth)
{
	if (depth > kMaxClauseDepth)
		return false;
	if (clauseType == eClauseType_Statement)
		return IsLeafNodeValid();
	if (clauseType != eClauseType_And && clauseType != eClauseType_Or)
		return false;
	for (CVornicSceneNodeQueryClause* clause : m_subClauses)
		if (!clause->Validate(depth + 1))
			return false;
	return true;
}

// Asks for the operands without which EvaluateLeafNode would give false. Only their presence is
// checked, not their content.
bool CVornicSceneNodeQueryClause::IsLeafNodeValid()
{
	if (leafProperty == eLeafProperty_AttributeValue)
		return !GetParameter(kName).first.IsEmpty() && !GetParameter(kValue).first.IsEmpty() && !GetParameter(kVerb).first.IsEmpty();
	if (leafProperty == eLeafProperty_Name || leafProperty == eLeafProperty_AttributeName)
		return !GetParameter(kValue).first.IsEmpty() && !GetParameter(kVerb).first.IsEmpty();
	return false;
}

void CVornicSceneNodeQueryClause::FixWrongType()
{
	if (clauseType != eClauseType_Statement || leafProperty != eLeafProperty_AttributeValue)
		return;
	// Uses find rather than GetParameter, so that a statement without a verb is left as it is
	// instead of gaining an empty one.
	auto verb = m_parameters.find(kVerb);
	if (verb == m_parameters.end())
		return;
	// The value type follows the verb: "==" makes it "number", "contain" makes it "string".
	const CVornicString& wanted = IsNumberVerb(verb->second.first) ? kNumber : kString;
	Parameter& value = GetParameter(kValue);
	if (value.second != wanted)
		value.second = wanted;
}

bool CVornicSceneNodeQueryClause::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < kQueryVersion || !archive.OnBegin())
		return true;
	ArchivingScope scope(this);
	// This clause is counted already, so 16 nested clauses pass and the 17th is refused.
	if (t_archivingDistinct > kMaxArchivedDepth)
		return false;

	if (archive.IsReaderArchive())
	{
		// Read into a separate list, so that a failure here leaves the present sub-clauses alone;
		// the clauses read until then are deleted.
		std::vector<CVornicSceneNodeQueryClause*> read;
		const bool ok = archive.PerformReadWrite(read);
		if (!ok)
		{
			for (CVornicSceneNodeQueryClause* clause : read)
				delete clause;
			return false;
		}
		ClearSubClauses();
		// Absent or foreign elements are left out: evaluation, description and validation call every
		// sub-clause of the list.
		for (CVornicSceneNodeQueryClause* clause : read)
			if (clause != nullptr)
				m_subClauses.push_back(clause);
	}
	else if (!archive.PerformReadWrite(m_subClauses))
	{
		return false;
	}
	// The order is the layout of the record: sub-clauses first, then type, property and
	// parameters. Reading and writing share it, so a change here breaks existing archives.
	if (!archive.ReadWrite(clauseType) || !archive.ReadWrite(leafProperty) || !archive.ReadWrite(m_parameters))
		return false;
	FixWrongType();
	return true;
}

// ---------------------------------------------------------------------------------------------
// CVornicSceneNodeQuery

CVornicSceneNodeQuery* CVornicSceneNodeQuery::Create(CVornicDocument* document)
{
	auto* query = new CVornicSceneNodeQuery();
	query->Store(document);
	return query;
}

CVornicSceneNodeQuery::CVornicSceneNodeQuery() = default;

CVornicSceneNodeQuery::CVornicSceneNodeQuery(const CVornicSceneNodeQuery& other)
	: CVornicEntity(other)
	, m_rootClause(other.m_rootClause != nullptr ? new CVornicSceneNodeQueryClause(*other.m_rootClause) : nullptr)
{
}

CVornicSceneNodeQuery::~CVornicSceneNodeQuery()
{
	delete m_rootClause;
}

void CVornicSceneNodeQuery::SetRootClause(CVornicSceneNodeQueryClause* clause)
{
	// Without this test, setting the current root again would delete it and keep a dangling
	// pointer.
	if (clause == m_rootClause)
		return;
	delete m_rootClause;
	m_rootClause = clause;
}

bool CVornicSceneNodeQuery::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < kQueryVersion || !archive.OnBegin())
		return true;
	if (!CVornicArchivable::ArchiveReadWrite(archive))
		return false;
	// Reading into an existing root reads it in place; a new clause becomes the root.
	CVornicSceneNodeQueryClause* clause = m_rootClause;
	if (!archive.ReadWrite(clause))
		return false;
	// The archive may have put a new clause in the local pointer; the query then takes it over and
	// frees the old root.
	if (archive.IsReaderArchive() && clause != m_rootClause)
	{
		delete m_rootClause;
		m_rootClause = clause;
	}
	return true;
}

} // namespace Vornic
