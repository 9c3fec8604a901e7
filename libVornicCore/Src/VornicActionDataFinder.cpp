#include "VornicActionDataFinder.h"

#include <cwctype>
#include <string>

namespace Vornic
{

namespace
{

CVornicString Quoted(const CVornicString& text)
{
	return CVornicString(L"\"") + text + CVornicString(L"\"");
}

CVornicString JsText(const CVornicString& text)
{
	return Quoted(text.ToJavaScriptUnicode());
}

CVornicString BoolText(bool value)
{
	return CVornicString(value ? L"true" : L"false");
}

// The placeholder's replacement: an array whose one element is the table's array.
CVornicString TableArray(const std::vector<CVornicString>& elements)
{
	std::wstring out = L"[[";
	for (size_t i = 0; i < elements.size(); ++i)
	{
		if (i != 0)
			out += L',';
		out += elements[i].toStdWString();
	}
	out += L"]]";
	return CVornicString(out);
}

template <typename T, typename F>
CVornicString TableArrayOf(const std::vector<T>& values, F element)
{
	std::vector<CVornicString> elements;
	elements.reserve(values.size());
	for (size_t i = 0; i < values.size(); ++i)
		elements.push_back(element(values[i], i));
	return TableArray(elements);
}

CVornicString IntText(int value, size_t)
{
	return CVornicString::FromInt(value);
}

// Replaces every occurrence of every placeholder in one left-to-right pass; inserted text is
// not searched again.
void ReplacePlaceholders(CVornicString& text, const CVornicActionPlaceholders& placeholders)
{
	if (placeholders.empty())
		return;
	const std::wstring source = text.toStdWString();
	std::wstring out;
	out.reserve(source.size());
	size_t i = 0;
	while (i < source.size())
	{
		bool replaced = false;
		for (const auto& [name, value] : placeholders)
		{
			const std::wstring key = name.toStdWString();
			if (!key.empty() && source.compare(i, key.size(), key) == 0)
			{
				out += value.toStdWString();
				i += key.size();
				replaced = true;
				break;
			}
		}
		if (!replaced)
			out += source[i++];
	}
	text = CVornicString(out);
}

// Web pages may open http(s) addresses and relative links; any other scheme is refused.
bool IsAcceptedUrl(const std::wstring& url)
{
	const size_t colon = url.find(L':');
	if (colon == std::wstring::npos)
		return true;
	const size_t delimiter = url.find_first_of(L"/?#");
	if (delimiter != std::wstring::npos && delimiter < colon)
		return true;
	std::wstring scheme = url.substr(0, colon);
	for (wchar_t& c : scheme)
		c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
	return scheme == L"http" || scheme == L"https";
}

CVornicString Lowered(CVornicString text)
{
	text.ToLower();
	return text;
}

} // namespace

// ---- URL ----

const CVornicActionUrl* CVornicActionDataFinderUrl::Handle(const CVornicBasicAction* action, int& index)
{
	index = -1;
	const auto* url = dynamic_cast<const CVornicActionUrl*>(action);
	if (url == nullptr)
		return nullptr;
	CVornicString text = url->GetUrl();
	if (text.IsEmpty())
		return url;
	if (Lowered(text).StartsWith(CVornicString(L"www"), false))
		text = CVornicString(L"http://") + text;
	if (!IsAcceptedUrl(text.toStdWString()))
		return url;
	index = static_cast<int>(m_urls.size());
	m_urls.push_back(text);
	return url;
}

void CVornicActionDataFinderUrl::CollectPlaceholders(CVornicActionPlaceholders& out) const
{
	out[CVornicString(L"actionsUrlsJSConst")] = TableArrayOf(m_urls, [](const CVornicString& url, size_t) { return JsText(url); });
}

void CVornicActionDataFinderUrl::ExportActionsData(CVornicString& text) const
{
	CVornicActionPlaceholders placeholders;
	CollectPlaceholders(placeholders);
	ReplacePlaceholders(text, placeholders);
}

// ---- scene state ----

CVornicActionDataFinderSceneState::CVornicActionDataFinderSceneState(std::map<CVornicUUID, int>& byGuid, std::map<CVornicString, int>& byName)
	: m_byGuid(byGuid)
	, m_byName(byName)
{
}

const CVornicActionSceneState* CVornicActionDataFinderSceneState::Handle(const CVornicBasicAction* action, int& index)
{
	index = -1;
	const auto* state = dynamic_cast<const CVornicActionSceneState*>(action);
	if (state == nullptr)
		return nullptr;
	int number = -1;
	const CVornicUUID guid = state->GetGuid();
	if (guid.IsValid())
	{
		auto found = m_byGuid.find(guid);
		if (found == m_byGuid.end())
			return state;
		number = found->second;
	}
	else if (state->IsByIndex())
	{
		number = state->GetSceneStateIndex();
	}
	else
	{
		const CVornicString name = state->GetSceneStateName();
		if (name.IsEmpty())
			return state;
		auto found = m_byName.find(Lowered(name));
		if (found == m_byName.end())
			return state;
		number = found->second;
	}
	if (number < 0)
		return state;
	index = static_cast<int>(m_numbers.size());
	m_numbers.push_back(number);
	return state;
}

void CVornicActionDataFinderSceneState::CollectPlaceholders(CVornicActionPlaceholders& out) const
{
	out[CVornicString(L"actionsSceneStatesIndexesJSConst")] = TableArrayOf(m_numbers, IntText);
}

void CVornicActionDataFinderSceneState::ExportActionsData(CVornicString& text) const
{
	CVornicActionPlaceholders placeholders;
	CollectPlaceholders(placeholders);
	ReplacePlaceholders(text, placeholders);
}

// ---- message box ----

const CVornicActionMessageBox* CVornicActionDataFinderMessageBox::Handle(const CVornicBasicAction* action, int& index)
{
	index = -1;
	const auto* box = dynamic_cast<const CVornicActionMessageBox*>(action);
	if (box == nullptr)
		return nullptr;
	if (box->GetMessageTitle().IsEmpty() && box->GetMessageText().IsEmpty())
		return box;
	index = static_cast<int>(m_titles.size());
	m_titles.push_back(box->GetMessageTitle());
	m_texts.push_back(box->GetMessageText());
	return box;
}

void CVornicActionDataFinderMessageBox::CollectPlaceholders(CVornicActionPlaceholders& out) const
{
	auto element = [](const CVornicString& value, size_t) {
		CVornicString escaped = value.ToJavaScriptUnicode();
		escaped.Trim();
		return Quoted(escaped + CVornicString(L" \\ "));
	};
	out[CVornicString(L"actionsMessageBoxTitleJSConst")] = TableArrayOf(m_titles, element);
	out[CVornicString(L"actionsMessageBoxTextJSConst")] = TableArrayOf(m_texts, element);
}

void CVornicActionDataFinderMessageBox::ExportActionsData(CVornicString& text) const
{
	CVornicActionPlaceholders placeholders;
	CollectPlaceholders(placeholders);
	ReplacePlaceholders(text, placeholders);
}

// ---- animation play ----

const CVornicActionAnimationPlay* CVornicActionDataFinderAnimationPlay::Handle(const CVornicBasicAction* action, int& index)
{
	index = -1;
	const auto* play = dynamic_cast<const CVornicActionAnimationPlay*>(action);
	if (play == nullptr)
		return nullptr;
	if (play->GetAnimationFromFrame() < 0 || play->GetAnimationToFrame() < 0)
		return play;
	index = static_cast<int>(m_from.size());
	m_from.push_back(play->GetAnimationFromFrame());
	m_to.push_back(play->GetAnimationToFrame());
	m_full.push_back(play->IsFullAnimation());
	return play;
}

void CVornicActionDataFinderAnimationPlay::CollectPlaceholders(CVornicActionPlaceholders& out) const
{
	out[CVornicString(L"actionsAnimationPlayFromJSConst")] = TableArrayOf(m_from, IntText);
	out[CVornicString(L"actionsAnimationPlayToJSConst")] = TableArrayOf(m_to, IntText);
	out[CVornicString(L"actionsIsFullAnimationJSConst")] = TableArrayOf(m_full, [](bool full, size_t) { return BoolText(full); });
}

void CVornicActionDataFinderAnimationPlay::ExportActionsData(CVornicString& text) const
{
	CVornicActionPlaceholders placeholders;
	CollectPlaceholders(placeholders);
	ReplacePlaceholders(text, placeholders);
}

// ---- animation stop ----

const CVornicActionAnimationStop* CVornicActionDataFinderAnimationStop::Handle(const CVornicBasicAction* action, int& index)
{
	index = -1;
	return dynamic_cast<const CVornicActionAnimationStop*>(action);
}

void CVornicActionDataFinderAnimationStop::CollectPlaceholders(CVornicActionPlaceholders&) const
{
}

void CVornicActionDataFinderAnimationStop::ExportActionsData(CVornicString&) const
{
}

// ---- annotation script ----

CVornicActionDataFinderAnnot3DScript::CVornicActionDataFinderAnnot3DScript(std::vector<CVornicString>& scripts)
	: m_scripts(scripts)
{
}

const CVornicActionAnnot3DScript* CVornicActionDataFinderAnnot3DScript::Handle(const CVornicBasicAction* action, int& index)
{
	index = -1;
	const auto* script = dynamic_cast<const CVornicActionAnnot3DScript*>(action);
	if (script == nullptr)
		return nullptr;
	const std::wstring source = script->GetAnnot3DScript().toStdWString();
	if (source.empty())
		return script;
	// The script lands in a double-quoted string of the page: a backslash or quote would end or
	// change it, and a carriage return, like a line feed, may not stand inside such a string.
	std::wstring escaped;
	for (wchar_t c : source)
	{
		if (c == L'\\')
			escaped += L"\\\\";
		else if (c == L'"')
			escaped += L"\\\"";
		else if (c == L'\n' || c == L'\r')
			escaped += L' ';
		else
			escaped += c;
	}
	const int position = static_cast<int>(m_scripts.size());
	m_scripts.push_back(CVornicString(escaped));
	index = static_cast<int>(m_positions.size());
	m_positions.push_back(position);
	return script;
}

void CVornicActionDataFinderAnnot3DScript::CollectPlaceholders(CVornicActionPlaceholders& out) const
{
	out[CVornicString(L"actionsAnnot3DScriptsIndexesJSConst")] =
		TableArrayOf(m_positions, [](int position, size_t) { return Quoted(CVornicString::FromInt(position)); });
}

void CVornicActionDataFinderAnnot3DScript::ExportActionsData(CVornicString& text) const
{
	CVornicActionPlaceholders placeholders;
	CollectPlaceholders(placeholders);
	ReplacePlaceholders(text, placeholders);
}

// ---- multi action ----

CVornicActionDataFinderMultiAction::CVornicActionDataFinderMultiAction(CVornicActionDataFinder& top)
	: m_top(top)
{
}

const CVornicActionMultiAction* CVornicActionDataFinderMultiAction::Handle(const CVornicBasicAction* action, int& index)
{
	index = -1;
	const auto* multi = dynamic_cast<const CVornicActionMultiAction*>(action);
	if (multi == nullptr)
		return nullptr;
	std::vector<CVornicAction> children;
	multi->ListActions(children);
	if (children.empty() || m_top.m_depth >= CVornicActionDataFinder::kMaxNesting)
		return multi;
	CVornicString kinds, indexes;
	++m_top.m_depth;
	m_top.FindActionsData(children, kinds, indexes);
	--m_top.m_depth;
	index = static_cast<int>(m_kinds.size());
	m_kinds.push_back(kinds);
	m_indexes.push_back(indexes);
	m_modes.push_back(static_cast<int>(multi->TriggeringMode()));
	return multi;
}

void CVornicActionDataFinderMultiAction::CollectPlaceholders(CVornicActionPlaceholders& out) const
{
	auto same = [](const CVornicString& text, size_t) { return text; };
	out[CVornicString(L"actionsMultiActionTypesArrayJSConst")] = TableArrayOf(m_kinds, same);
	out[CVornicString(L"actionsMultiActionLocalDataIndexesJSConst")] = TableArrayOf(m_indexes, same);
	out[CVornicString(L"actionsMultiActionTriggeringModesJSConst")] =
		TableArrayOf(m_modes, [](int mode, size_t) { return CVornicString::FromInt(mode >= 1 && mode <= 4 ? mode : 0); });
}

void CVornicActionDataFinderMultiAction::ExportActionsData(CVornicString& text) const
{
	CVornicActionPlaceholders placeholders;
	CollectPlaceholders(placeholders);
	ReplacePlaceholders(text, placeholders);
}

// ---- form text box ----

const CVornicActionPrepopulateFormTextBox* CVornicActionDataFinderPrepopulateFormTextBox::Handle(const CVornicBasicAction* action, int& index)
{
	index = -1;
	const auto* form = dynamic_cast<const CVornicActionPrepopulateFormTextBox*>(action);
	if (form == nullptr)
		return nullptr;
	if (form->GetAttributeKeyName().IsEmpty())
		return form;
	index = static_cast<int>(m_keys.size());
	m_keys.push_back(form->GetAttributeKeyName());
	return form;
}

void CVornicActionDataFinderPrepopulateFormTextBox::CollectPlaceholders(CVornicActionPlaceholders& out) const
{
	out[CVornicString(L"actionsPrepopulateFormTextBoxAttributeKeyNameJSConst")] =
		TableArrayOf(m_keys, [](const CVornicString& key, size_t) { return JsText(key); });
}

void CVornicActionDataFinderPrepopulateFormTextBox::ExportActionsData(CVornicString& text) const
{
	CVornicActionPlaceholders placeholders;
	CollectPlaceholders(placeholders);
	ReplacePlaceholders(text, placeholders);
}

// ---- sound ----

const CVornicActionSound* CVornicActionDataFinderSound::Handle(const CVornicBasicAction* action, int& index)
{
	index = -1;
	const auto* sound = dynamic_cast<const CVornicActionSound*>(action);
	if (sound == nullptr)
		return nullptr;
	if (sound->GetFileName().IsEmpty())
		return sound;
	index = static_cast<int>(m_fileNames.size());
	m_fileNames.push_back(sound->GetFileName());
	m_loops.push_back(sound->GetLooping());
	return sound;
}

void CVornicActionDataFinderSound::CollectPlaceholders(CVornicActionPlaceholders& out) const
{
	out[CVornicString(L"actionsSoundRichMediaIndexesJSConst")] =
		TableArrayOf(m_fileNames, [](const CVornicString&, size_t i) { return Quoted(CVornicString::FromInt(static_cast<int>(i + 1))); });
}

void CVornicActionDataFinderSound::ExportActionsData(CVornicString& text) const
{
	CVornicActionPlaceholders placeholders;
	CollectPlaceholders(placeholders);
	ReplacePlaceholders(text, placeholders);
}

// ---- play sequence ----

const CVornicActionPlaySequence* CVornicActionDataFinderPlaySequence::Handle(const CVornicBasicAction* action, int& index)
{
	index = -1;
	const auto* sequence = dynamic_cast<const CVornicActionPlaySequence*>(action);
	if (sequence == nullptr)
		return nullptr;
	CVornicString key;
	const CVornicUUID guid = sequence->GetGuid();
	if (guid.IsValid())
	{
		key = static_cast<CVornicString>(guid);
		m_guids.push_back(guid);
	}
	else
	{
		key = sequence->GetName();
		m_names.push_back(key);
	}
	if (key.IsEmpty())
		return sequence;
	index = static_cast<int>(m_keys.size());
	m_keys.push_back(key);
	m_loops.push_back(sequence->GetLooping());
	return sequence;
}

void CVornicActionDataFinderPlaySequence::CollectPlaceholders(CVornicActionPlaceholders& out) const
{
	out[CVornicString(L"actionsPlaySequenceNameJSConst")] = TableArrayOf(m_keys, [](const CVornicString& key, size_t) { return JsText(key); });
	out[CVornicString(L"actionsPlaySequenceLoopJSConst")] = TableArrayOf(m_loops, [](bool loop, size_t) { return BoolText(loop); });
}

void CVornicActionDataFinderPlaySequence::ExportActionsData(CVornicString& text) const
{
	CVornicActionPlaceholders placeholders;
	CollectPlaceholders(placeholders);
	ReplacePlaceholders(text, placeholders);
}

// ---- camera ----

const CVornicActionApplyCamera* CVornicActionDataFinderApplyCamera::Handle(const CVornicBasicAction* action, int& index)
{
	index = -1;
	const auto* camera = dynamic_cast<const CVornicActionApplyCamera*>(action);
	if (camera == nullptr)
		return nullptr;
	if (camera->GetCameraName().IsEmpty())
		return camera;
	index = static_cast<int>(m_names.size());
	m_names.push_back(camera->GetCameraName());
	return camera;
}

void CVornicActionDataFinderApplyCamera::CollectPlaceholders(CVornicActionPlaceholders& out) const
{
	out[CVornicString(L"actionsCameraNameJSConst")] = TableArrayOf(m_names, [](const CVornicString& name, size_t) { return JsText(name); });
}

void CVornicActionDataFinderApplyCamera::ExportActionsData(CVornicString& text) const
{
	CVornicActionPlaceholders placeholders;
	CollectPlaceholders(placeholders);
	ReplacePlaceholders(text, placeholders);
}

// ---- top finder ----

CVornicActionDataFinder::CVornicActionDataFinder(std::map<CVornicUUID, int>& sceneStatesByGuid,
	std::map<CVornicString, int>& sceneStatesByName, std::vector<CVornicString>& scripts)
	: m_url(new CVornicActionDataFinderUrl())
	, m_sceneState(new CVornicActionDataFinderSceneState(sceneStatesByGuid, sceneStatesByName))
	, m_messageBox(new CVornicActionDataFinderMessageBox())
	, m_animationPlay(new CVornicActionDataFinderAnimationPlay())
	, m_animationStop(new CVornicActionDataFinderAnimationStop())
	, m_annot3DScript(new CVornicActionDataFinderAnnot3DScript(scripts))
	, m_multiAction(new CVornicActionDataFinderMultiAction(*this))
	, m_formTextBox(new CVornicActionDataFinderPrepopulateFormTextBox())
	, m_sound(new CVornicActionDataFinderSound())
	, m_playSequence(new CVornicActionDataFinderPlaySequence())
	, m_camera(new CVornicActionDataFinderApplyCamera())
{
}

CVornicActionDataFinder::~CVornicActionDataFinder()
{
	delete m_url;
	delete m_sceneState;
	delete m_messageBox;
	delete m_animationPlay;
	delete m_animationStop;
	delete m_annot3DScript;
	delete m_multiAction;
	delete m_formTextBox;
	delete m_sound;
	delete m_playSequence;
	delete m_camera;
}

void CVornicActionDataFinder::FindActionsData(std::vector<CVornicAction>& actions, CVornicString& kinds, CVornicString& indexes)
{
	std::wstring kindsText = L"[";
	std::wstring indexesText = L"[";
	for (size_t i = 0; i < actions.size(); ++i)
	{
		// Kept alive while the sub-finders look at it.
		CVornicPtr<CVornicBasicAction> action = actions[i].GetBasicAction();
		int code = -1;
		int index = -1;
		if (m_url->Handle(action, index) != nullptr)
			code = 0;
		else if (m_sceneState->Handle(action, index) != nullptr)
			code = 1;
		else if (m_messageBox->Handle(action, index) != nullptr)
			code = 2;
		else if (m_animationPlay->Handle(action, index) != nullptr)
			code = 3;
		else if (m_animationStop->Handle(action, index) != nullptr)
			code = 4;
		else if (m_annot3DScript->Handle(action, index) != nullptr)
			code = 5;
		else if (m_multiAction->Handle(action, index) != nullptr)
			code = 6;
		else if (m_formTextBox->Handle(action, index) != nullptr)
			code = 7;
		else if (m_sound->Handle(action, index) != nullptr)
			code = 8;
		else if (m_playSequence->Handle(action, index) != nullptr)
			code = 9;
		else if (m_camera->Handle(action, index) != nullptr)
			code = 10;
		else
			index = -1;
		if (i != 0)
		{
			kindsText += L',';
			indexesText += L',';
		}
		kindsText += std::to_wstring(code);
		indexesText += std::to_wstring(index);
	}
	kinds = CVornicString(kindsText + L"]");
	indexes = CVornicString(indexesText + L"]");
}

void CVornicActionDataFinder::ExportActionsData(CVornicString& text) const
{
	CVornicActionPlaceholders placeholders;
	m_url->CollectPlaceholders(placeholders);
	m_sceneState->CollectPlaceholders(placeholders);
	m_messageBox->CollectPlaceholders(placeholders);
	m_animationPlay->CollectPlaceholders(placeholders);
	m_animationStop->CollectPlaceholders(placeholders);
	m_annot3DScript->CollectPlaceholders(placeholders);
	m_multiAction->CollectPlaceholders(placeholders);
	m_formTextBox->CollectPlaceholders(placeholders);
	m_camera->CollectPlaceholders(placeholders);
	m_sound->CollectPlaceholders(placeholders);
	m_playSequence->CollectPlaceholders(placeholders);
	ReplacePlaceholders(text, placeholders);
}

} // namespace Vornic
