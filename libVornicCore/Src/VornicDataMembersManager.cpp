#include "VornicDataMembersManager.h"

#include "Vornic3DVertex.h"
#include "VornicArchiveBase.h"
#include "VornicBasicMaterial.h"
#include "VornicColor.h"
#include "VornicFont.h"

namespace Vornic
{

namespace
{

const CVornicString& ErrorName()
{
	static const CVornicString name(L"error");
	return name;
}

} // namespace

CVornicDataMembersManager::CVornicDataMembersManager(bool withName)
	: m_name(withName ? new CVornicString() : nullptr)
{
}

CVornicDataMembersManager::CVornicDataMembersManager(const CVornicDataMembersManager& other)
	: CVornicObject()
{
	PerformCopy(other);
}

CVornicDataMembersManager& CVornicDataMembersManager::operator=(const CVornicDataMembersManager& other)
{
	if (this != &other)
	{
		CVornicDataMembersManager::PerformDestroy();
		PerformCopy(other);
	}
	return *this;
}

CVornicDataMembersManager::~CVornicDataMembersManager()
{
	CVornicDataMembersManager::PerformDestroy();
}

void CVornicDataMembersManager::PerformCopy(const CVornicDataMembersManager& source)
{
	m_activeChoice = source.m_activeChoice;
	if (source.m_choices != nullptr)
	{
		delete m_choices;
		m_choices = new std::vector<CVornicString>(*source.m_choices);
	}
	if (source.m_chosenValue != nullptr)
	{
		delete m_chosenValue;
		m_chosenValue = source.CreateValue(true);
	}
	if (source.m_name != nullptr)
	{
		if (m_name == nullptr)
			m_name = new CVornicString();
		*m_name = *source.m_name;
	}
	m_displayName = source.m_displayName;
}

void CVornicDataMembersManager::PerformDestroy()
{
	delete m_chosenValue;
	m_chosenValue = nullptr;
	delete m_choices;
	m_choices = nullptr;
	delete m_name;
	m_name = nullptr;
	m_activeChoice = -1;
}

CVornicDataMembersManager* CVornicDataMembersManager::MakeCopy()
{
	return nullptr;
}

void CVornicDataMembersManager::RestoreFromCopy(CVornicDataMembersManager*)
{
}

CVornicString CVornicDataMembersManager::Name() const
{
	return m_name != nullptr ? *m_name : ErrorName();
}

void CVornicDataMembersManager::SetName(CVornicString name)
{
	if (m_name != nullptr)
		*m_name = name;
}

CVornicString CVornicDataMembersManager::DisplayName() const
{
	return m_displayName.IsEmpty() ? Name() : m_displayName;
}

void CVornicDataMembersManager::SetDisplayName(CVornicString name)
{
	m_displayName = name;
}

void* CVornicDataMembersManager::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool)
{
	const int count = m_chosenValue != nullptr ? 1 : 0;
	if (index == kCountQuery)
	{
		m_memberCount = count;
		return nullptr;
	}
	if (index == 0 && count == 1)
	{
		type = eDataMemberType_DataMembersManager;
		name = L"Type";
		return m_chosenValue;
	}
	return nullptr;
}

CVornicDataMembersManager* CVornicDataMembersManager::CreateValue(bool) const
{
	return nullptr;
}

void* CVornicDataMembersManager::DataMember(int index, enumDataMemberType* type, CVornicString* name, bool update) const
{
	if (index == kCountQuery)
	{
		m_memberCount = 0;
		return nullptr;
	}
	enumDataMemberType t = static_cast<enumDataMemberType>(0);
	CVornicString n;
	// The search is a query; only the member count scratch field and the owner's update react.
	void* address = const_cast<CVornicDataMembersManager*>(this)->DataMemberSearch(index, t, n, update);
	if (address != nullptr)
	{
		if (type != nullptr)
			*type = t;
		if (name != nullptr)
			*name = n;
	}
	return address;
}

int CVornicDataMembersManager::DataMembersCount() const
{
	enumDataMemberType t = static_cast<enumDataMemberType>(0);
	CVornicString n;
	const_cast<CVornicDataMembersManager*>(this)->DataMemberSearch(kCountQuery, t, n, false);
	return m_memberCount;
}

int CVornicDataMembersManager::DataMemberSearchFor(CVornicString name, enumDataMemberType* type, bool caseSensitive) const
{
	if (name.IsEmpty())
		return -1;
	if (!caseSensitive)
		name.ToLower();
	const int count = DataMembersCount();
	for (int i = 0; i < count; ++i)
	{
		enumDataMemberType t = static_cast<enumDataMemberType>(0);
		CVornicString n;
		if (DataMember(i, &t, &n, false) == nullptr)
			continue;
		if (!caseSensitive)
			n.ToLower();
		if (n == name)
		{
			if (type != nullptr)
				*type = t;
			return i;
		}
	}
	return -1;
}

void* CVornicDataMembersManager::PerformDataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	return DataMemberSearch(index, type, name, update);
}

void CVornicDataMembersManager::DataMemberUpdate(int index)
{
	enumDataMemberType t = static_cast<enumDataMemberType>(0);
	CVornicString n;
	DataMemberSearch(index, t, n, true);
}

template <typename V>
void CVornicDataMembersManager::SetTyped(int index, const V& value, int code1, int code2)
{
	if (index == kCountQuery)
	{
		m_memberCount = 0;
		return;
	}
	enumDataMemberType t = static_cast<enumDataMemberType>(0);
	CVornicString n;
	void* address = DataMemberSearch(index, t, n, false);
	if (address == nullptr || (t != code1 && t != code2))
		return;
	V* target = static_cast<V*>(address);
	if (target != &value)
		*target = value;
	DataMemberUpdate(index);
}

void CVornicDataMembersManager::DataMemberValueChanged(const CVornicColor& value, int index)
{
	SetTyped(index, value, eDataMemberType_Color, eDataMemberType_Color);
}

void CVornicDataMembersManager::DataMemberValueChanged(const CVornicString& value, int index)
{
	SetTyped(index, value, eDataMemberType_String, eDataMemberType_FileName);
}

void CVornicDataMembersManager::DataMemberValueChanged(double value, int index)
{
	SetTyped(index, value, eDataMemberType_Double, eDataMemberType_Double);
}

void CVornicDataMembersManager::DataMemberValueChanged(bool value, int index)
{
	SetTyped(index, value, eDataMemberType_Bool, eDataMemberType_Bool);
}

void CVornicDataMembersManager::DataMemberValueChanged(int value, int index)
{
	if (index == kCountQuery)
	{
		m_memberCount = 0;
		return;
	}
	enumDataMemberType t = static_cast<enumDataMemberType>(0);
	CVornicString n;
	if (DataMemberSearch(index, t, n, false) == nullptr)
		return;
	if (t == eDataMemberType_Double)
		DataMemberValueChanged(static_cast<double>(value), index);
	else if (t == eDataMemberType_Int)
		SetTyped(index, value, eDataMemberType_Int, eDataMemberType_Int);
}

void CVornicDataMembersManager::DataMemberValueChanged(const CVornicFont& value, int index)
{
	SetTyped(index, value, eDataMemberType_Font, eDataMemberType_Font);
}

void CVornicDataMembersManager::DataMemberValueChanged(const CVornicNormal& value, int index)
{
	SetTyped(index, value, eDataMemberType_Normal, eDataMemberType_Normal);
}

void CVornicDataMembersManager::DataMemberValueChanged(const CVornicBasicMaterialPtr& value, int index)
{
	SetTyped(index, value, eDataMemberType_BasicMaterial, eDataMemberType_BasicMaterial);
}

CVornicArchivable* CVornicDataMembersManager::NestedMember(int index)
{
	if (index == kCountQuery)
	{
		m_memberCount = 0;
		return nullptr;
	}
	enumDataMemberType t = static_cast<enumDataMemberType>(0);
	CVornicString n;
	void* address = DataMemberSearch(index, t, n, false);
	if (address == nullptr || t != eDataMemberType_ValueObject)
		return nullptr;
	return static_cast<CVornicArchivable*>(address);
}

void CVornicDataMembersManager::DataMemberValueChanged(const CVornicDataMembersManager& value, int index)
{
	auto* target = dynamic_cast<CVornicDataMembersManager*>(NestedMember(index));
	if (target == nullptr)
		return;
	if (target != &value)
	{
		target->PerformDestroy();
		target->PerformCopy(value);
	}
	DataMemberUpdate(index);
}

void CVornicDataMembersManager::AddChoice(CVornicString choice)
{
	if (m_choices == nullptr)
	{
		m_choices = new std::vector<CVornicString>();
		m_activeChoice = 0;
	}
	m_choices->push_back(choice);
}

void CVornicDataMembersManager::ListChoices(std::vector<CVornicString>& out) const
{
	if (m_choices != nullptr)
		out.insert(out.end(), m_choices->begin(), m_choices->end());
}

int CVornicDataMembersManager::ChoicesCount() const
{
	return m_choices != nullptr ? static_cast<int>(m_choices->size()) - 1 : 0;
}

int CVornicDataMembersManager::ActiveChoice() const
{
	return m_activeChoice;
}

CVornicString CVornicDataMembersManager::ActiveChoiceName() const
{
	if (m_choices == nullptr || m_activeChoice < 0 || m_activeChoice >= static_cast<int>(m_choices->size()))
		return CVornicString();
	return (*m_choices)[static_cast<size_t>(m_activeChoice)];
}

CVornicDataMembersManager* CVornicDataMembersManager::ActiveChoiceValue() const
{
	return m_chosenValue;
}

void CVornicDataMembersManager::SetActiveChoice(int choice)
{
	const int size = m_choices != nullptr ? static_cast<int>(m_choices->size()) : 0;
	if (choice == m_activeChoice || m_activeChoice < 0 || m_activeChoice >= size)
		return;
	m_activeChoice = choice;
	DestroyValue();
	m_chosenValue = CreateValue(false);
}

void CVornicDataMembersManager::DestroyValue()
{
	delete m_chosenValue;
	m_chosenValue = nullptr;
}

bool CVornicDataMembersManager::IsDataMembersChooser() const
{
	return m_chosenValue != nullptr;
}

bool CVornicDataMembersManager::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (m_name != nullptr && !archive->WriteString(*m_name))
		return false;
	if (!archive->WriteBool(m_chosenValue != nullptr))
		return false;
	if (m_chosenValue == nullptr)
		return true;
	return archive->WriteInt(static_cast<unsigned int>(m_activeChoice)) && m_chosenValue->WriteIntoArchive(archive);
}

// The gates follow the version of the archive being read.
bool CVornicDataMembersManager::ReadFromArchive(CVornicArchiveBase* archive)
{
	const unsigned int version = archive->Version();
	if (version >= 10022 && m_name != nullptr && !archive->ReadString(m_name))
		return false;
	bool hasValue = false;
	if (!archive->ReadBool(&hasValue))
		return false;
	if (!hasValue)
		return true;
	if (version <= 10026)
	{
		unsigned int n = 0;
		if (!archive->ReadInt(&n))
			return false;
		for (unsigned int i = 0; i < n; ++i)
		{
			CVornicString dropped;
			if (!archive->ReadString(&dropped))
				return false;
		}
	}
	unsigned int active = 0;
	if (!archive->ReadInt(&active))
		return false;
	m_activeChoice = static_cast<int>(active);
	DestroyValue();
	m_chosenValue = CreateValue(false);
	if (m_chosenValue == nullptr)
		return false;
	return m_chosenValue->ReadFromArchive(archive);
}

CVornicDataMembersChooser::CVornicDataMembersChooser()
	: CVornicDataMembersManager(false)
{
}

CVornicDataMembersChooser::CVornicDataMembersChooser(const CVornicDataMembersChooser& other)
	: CVornicDataMembersManager(other)
{
	// While this object is being constructed a call of CreateValue reaches only the chooser's own,
	// which makes nothing: the value is made by the fully built source's CreateValue instead.
	CopyChooser(other, true);
}

CVornicDataMembersChooser& CVornicDataMembersChooser::operator=(const CVornicDataMembersChooser& other)
{
	if (this != &other)
	{
		CVornicDataMembersManager::operator=(other);
		SetValue(nullptr);
		m_chooserChoices.clear();
		CopyChooser(other, false);
	}
	return *this;
}

CVornicDataMembersChooser::~CVornicDataMembersChooser()
{
	CVornicDataMembersChooser::PerformDestroy();
}

// The value is assigned from the source's as a data-members manager; a value that cannot be made
// is not copied.
void CVornicDataMembersChooser::CopyChooser(const CVornicDataMembersChooser& other, bool constructing)
{
	m_chooserChoices = other.m_chooserChoices;
	m_chooserActiveChoice = other.m_chooserActiveChoice;
	if (other.m_value == nullptr)
		return;
	if (constructing)
		SetValue(other.MakeValueForCopy());
	else
		CreateValue();
	if (m_value != nullptr)
		*m_value = *other.m_value;
}

// The source's CreateValue, run with the source's own value set aside and given back: the source
// ends as it was.
CVornicDataMembersManager* CVornicDataMembersChooser::MakeValueForCopy() const
{
	auto* maker = const_cast<CVornicDataMembersChooser*>(this);
	CVornicDataMembersManager* kept = maker->m_value;
	maker->m_value = nullptr;
	maker->CreateValue();
	CVornicDataMembersManager* made = maker->m_value;
	maker->m_value = kept;
	return made;
}

void CVornicDataMembersChooser::PerformDestroy()
{
	SetValue(nullptr);
	CVornicDataMembersManager::PerformDestroy();
}

void CVornicDataMembersChooser::CreateValue()
{
}

void CVornicDataMembersChooser::SetValue(CVornicDataMembersManager* value)
{
	if (value == m_value)
		return;
	delete m_value;
	m_value = value;
}

CVornicDataMembersManager* CVornicDataMembersChooser::Value() const
{
	return m_value;
}

void CVornicDataMembersChooser::AddChooserChoice(CVornicString choice)
{
	m_chooserChoices.push_back(choice);
}

void CVornicDataMembersChooser::ListChoices(std::vector<CVornicString>& out) const
{
	out.insert(out.end(), m_chooserChoices.begin(), m_chooserChoices.end());
}

int CVornicDataMembersChooser::ActiveChoice() const
{
	return m_chooserActiveChoice;
}

void CVornicDataMembersChooser::SetActiveChoice(int choice)
{
	const int size = static_cast<int>(m_chooserChoices.size());
	if (choice == m_chooserActiveChoice || m_chooserActiveChoice < 0 || m_chooserActiveChoice >= size)
		return;
	m_chooserActiveChoice = choice;
	SetValue(nullptr);
	CreateValue();
}

void* CVornicDataMembersChooser::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	if (m_value == nullptr)
	{
		if (index == kCountQuery)
			SetMemberCountField(0);
		return nullptr;
	}
	if (index == kCountQuery)
	{
		SetMemberCountField(m_value->DataMembersCount());
		return nullptr;
	}
	return m_value->PerformDataMemberSearch(index, type, name, update);
}

bool CVornicDataMembersChooser::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!archive->WriteInt(static_cast<unsigned int>(m_chooserChoices.size())))
		return false;
	for (const CVornicString& choice : m_chooserChoices)
		if (!archive->WriteString(choice))
			return false;
	if (!archive->WriteInt(static_cast<unsigned int>(m_chooserActiveChoice)))
		return false;
	return m_value == nullptr || m_value->WriteIntoArchive(archive);
}

// The names read replace those present. A stored value that the subclass cannot make fails the read.
bool CVornicDataMembersChooser::ReadFromArchive(CVornicArchiveBase* archive)
{
	SetValue(nullptr);
	unsigned int count = 0;
	if (!archive->ReadInt(&count))
		return false;
	m_chooserChoices.clear();
	for (unsigned int i = 0; i < count; ++i)
	{
		CVornicString choice;
		if (!archive->ReadString(&choice))
			return false;
		m_chooserChoices.push_back(choice);
	}
	unsigned int active = 0;
	if (!archive->ReadInt(&active))
		return false;
	m_chooserActiveChoice = static_cast<int>(active);
	if (m_chooserActiveChoice == -1)
		return true;
	CreateValue();
	if (m_value == nullptr)
		return false;
	return m_value->ReadFromArchive(archive);
}

} // namespace Vornic
