#pragma once
// The one question before the program ends with pages that hold unsaved work.
namespace platform
{
class MessageService;
}

namespace pages
{

class PageController;
class JinglePage;

// Names every cart page and the jingle page with unsaved work in one Save / Don't save / Cancel
// question. Save writes each of them (Save as for a page without a file). True when the program
// may end: nothing unsaved, Don't save, or every save done.
bool askToSaveAllWork(PageController &pages, JinglePage *jingles, platform::MessageService &messages);

} // namespace pages
