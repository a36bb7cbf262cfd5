// Page manager areas, pages and history: registering, replacing, going back and forward, pages
// kept out of the history, the history limit, shared page data, backgrounds and the history report.
#include "wm_test_util.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "debug_stream.h"
#include "folder.h"
#include "test_env.h"
#include "wm_page_tool_manager.h"

using wm_test::PROBE;

namespace {

std::set<int*> live;        // page data not yet destroyed
std::vector<int> destroyed; // tags of destroyed page data, in order
int setups = 0;

// Ownership passes to the page manager once the pointer is registered as page data. A test must
// not delete it itself: destroy_data is what takes it out of live, and TearDown expects live to be
// empty.
int* make_data(int tag)
{
    int* data = new int(tag);
    live.insert(data);
    return data;
}

// Takes the pointer by reference so that the holder's copy ends up null. A failed ASSERT_EQ
// returns from this function at once, so a pointer that is not in live is neither read nor
// deleted.
void destroy_data(void*& data)
{
    int* tagged = static_cast<int*>(data);
    // Destroying data twice, or data never made, is the fault these tests look for.
    ASSERT_EQ(live.count(tagged), 1u) << "page data destroyed twice";
    live.erase(tagged);
    // The tag is read through the pointer, so this has to come before the delete.
    destroyed.push_back(*tagged);
    delete tagged;
    data = nullptr;
}

// Runs for each build of a page, so setups also counts returns through the history and reloads,
// not just new pages. The widget goes into the area the manager is currently building.
void page_setup(WM_PAGE_MANAGER& manager)
{
    ++setups;
    manager.current_area->manager.add_object(new PROBE(0, 0, 10, 10, 1), 0);
}

// Gives -1 when the entry has no data or the index is out of range. The tests use positive tags,
// so -1 cannot be mistaken for one.
int tag_at(WM_PAGE_MANAGER& manager, int index)
{
    void* data = manager.get_page_data_from_history(index, 0);
    return data ? *static_cast<int*>(data) : -1;
}

class PageManager : public wm_test::WINDOW_FIXTURE
{
protected:
    void SetUp() override
    {
        WINDOW_FIXTURE::SetUp();
        // These are globals that outlive a test, so each test has to start them from empty.
        live.clear();
        destroyed.clear();
        setups = 0;
        manager.reset(new WM_PAGE_MANAGER(2, -1));
    }
    void TearDown() override
    {
        // The manager goes first because its destructor releases the data still held by history
        // entries and by pages registered but never shown. Only after that does anything left in
        // live count as a leak.
        manager.reset();
        EXPECT_TRUE(live.empty()) << live.size() << " page data leaked";
        WINDOW_FIXTURE::TearDown();
    }
    WM_AREA& area0() { return manager->areas[0]; }
    // Registers a page on area 0 and changes to it.
    int* show(int tag, INT_U8 store = 1, INT_U32 unique = 0)
    {
        // Registering only stores the page as pending; go_to_page makes the change. The returned
        // pointer stays valid only until the manager destroys the data.
        int* data = make_data(tag);
        manager->set_next_page(0, page_setup, destroy_data, data, nullptr, store, unique, nullptr);
        manager->go_to_page(0);
        return data;
    }
    void go_back_to(int index)
    {
        manager->set_next_page_to_history(index, 0);
        manager->go_to_page(0);
    }
    // Every entry in use holds a page; nothing after them does.
    void expect_no_gaps()
    {
        // Checks both directions over the full array: a null setup below count and a leftover
        // setup at or above it both fail. Use it only after a page has been shown, because a new
        // manager has a count of 1 with an empty first entry.
        for (int i = 0; i < WM_AREA::HISTORY_SZ; ++i)
            EXPECT_EQ(area0().history[i].setup != nullptr, i < area0().count) << "entry " << i;
    }
    std::unique_ptr<WM_PAGE_MANAGER> manager;
};

TEST_F(PageManager, BuiltEmptyAndPointedToByTheObjects)
{
    EXPECT_EQ(WM_SCREEN_OBJECT::pm, manager.get());
    EXPECT_EQ(manager->area_count, 2);
    EXPECT_EQ(manager->transition_ms, 700u);
    EXPECT_EQ(manager->areas[1].manager.area, 1);
    EXPECT_TRUE(manager->areas[1].manager.object_type & WM_OBJECT_TYPE_MANAGER);
    EXPECT_EQ(area0().count, 1);
    EXPECT_EQ(area0().history[0].setup, nullptr);
    EXPECT_EQ(pm_destructor, pm_shutdown);
    manager.reset();
    EXPECT_EQ(WM_SCREEN_OBJECT::pm, nullptr);
}

// Tags 1 to 5 fill entries 0 to 4. Going back to entry 2 is the sixth setup. Showing tag 6 from
// there destroys tags 4 and 5, and the new page takes entry 3, which leaves a count of 4.
TEST_F(PageManager, NewPageAfterGoingBackDropsTheForwardEntries)
{
    for (int tag = 1; tag <= 5; ++tag)
        show(tag);
    EXPECT_EQ(area0().count, 5);
    EXPECT_EQ(area0().current, 4);
    go_back_to(2);
    EXPECT_EQ(area0().current, 2);
    EXPECT_EQ(setups, 6);
    show(6);
    EXPECT_EQ(area0().count, 4);
    EXPECT_EQ(area0().current, 3);
    EXPECT_EQ(destroyed, (std::vector<int>{4, 5}));
    EXPECT_EQ(tag_at(*manager, 3), 6);
    expect_no_gaps();
}

// The 21st page pushes out the oldest one, tag 1, and the others move down by one: tag 2 ends at
// entry 0 and tag 21 at entry 19.
TEST_F(PageManager, TheHistoryKeepsTwentyPages)
{
    for (int tag = 1; tag <= 21; ++tag)
        show(tag);
    EXPECT_EQ(area0().count, 20);
    EXPECT_EQ(area0().current, 19);
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
    EXPECT_EQ(tag_at(*manager, 0), 2);
    EXPECT_EQ(tag_at(*manager, 19), 21);
    expect_no_gaps();
}

// A page with store 0 still occupies an entry while it is shown, hence the count of 2. Leaving it
// destroys its data, and tag 3 takes over entry 1.
TEST_F(PageManager, UnstoredPageGivesItsSlotToTheNext)
{
    show(1);
    show(2, 0);
    EXPECT_EQ(area0().count, 2);
    show(3);
    EXPECT_EQ(area0().count, 2);
    EXPECT_EQ(destroyed, (std::vector<int>{2}));
    EXPECT_EQ(tag_at(*manager, 1), 3);
}

TEST_F(PageManager, TheSamePageAgainReplacesTheCurrentEntryAndKeepsItsData)
{
    int* data = show(1, 1, 0x1234);
    const INT_U32 count = area0().count;
    // Same callbacks, unique and data: the entry is replaced, and the data it shares stays alive.
    manager->set_next_page(0, page_setup, destroy_data, data, nullptr, 1, 0x1234, nullptr);
    manager->go_to_page(0);
    EXPECT_EQ((INT_U32)area0().count, count);
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(live.count(data), 1u);
    EXPECT_EQ(tag_at(*manager, area0().current), 1);
}

// With unique 0 an otherwise identical registration adds an entry instead of replacing the current
// one. Deleting entry 0 must spare the data because entry 1 still uses it, and clearing keeps the
// current entry, so the one release comes when the manager is destroyed.
TEST_F(PageManager, DataSharedByTwoEntriesIsFreedOnce)
{
    int* data = show(1);
    manager->set_next_page(0, page_setup, destroy_data, data, nullptr, 1, 0, nullptr);
    manager->go_to_page(0); // a new unique: a second entry with the same data
    EXPECT_EQ(area0().count, 2);
    manager->delete_page_from_history(0, 0);
    EXPECT_TRUE(destroyed.empty());
    manager->clear_history(0);
    EXPECT_TRUE(destroyed.empty());
    manager.reset();
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
}

TEST_F(PageManager, InvalidRegistrationsChangeNothing)
{
    // Starts on area 1 so that a rejected registration for area 0 can be told from an accepted
    // one, which moves the index to 0.
    manager->current_area_index = 1;
    manager->set_next_page(0, nullptr, destroy_data, nullptr, nullptr, 1, 0, nullptr);
    manager->set_next_page(2, page_setup, destroy_data, nullptr, nullptr, 1, 0, nullptr);
    EXPECT_EQ(manager->current_area_index, 1);
    EXPECT_EQ(area0().next_page.setup, nullptr);

    // A second registration before the change releases the first one's data.
    manager->set_next_page(0, page_setup, destroy_data, make_data(1), nullptr, 1, 0, nullptr);
    EXPECT_EQ(manager->current_area_index, 0);
    manager->set_next_page(0, page_setup, destroy_data, make_data(2), nullptr, 1, 0, nullptr);
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
}

TEST_F(PageManager, ClearingAndDeletingHistory)
{
    for (int tag = 1; tag <= 5; ++tag)
        show(tag);
    go_back_to(3);
    // Clearing keeps only the page on show, tag 4, moves it to entry 0 and marks it as not stored.
    // The other four tags are destroyed.
    manager->clear_history(0);
    EXPECT_EQ(area0().count, 1);
    EXPECT_EQ(area0().current, 0);
    EXPECT_EQ(area0().history[0].store, 0);
    EXPECT_EQ(tag_at(*manager, 0), 4);
    EXPECT_EQ(destroyed.size(), 4u);
    expect_no_gaps();

    destroyed.clear();
    show(6);
    show(7);
    show(8); // history 6, 7, 8 (the cleared entry was not stored)
    // Entry 2 is the current page, so it is only marked as not stored and the count stays 3.
    // Deleting entry 0 below really removes it, and current drops from 2 to 1 to stay on the same
    // page.
    manager->delete_page_from_history(2, 0);
    EXPECT_EQ(area0().history[2].store, 0);
    EXPECT_EQ(area0().count, 3);
    manager->delete_page_from_history(0, 0);
    EXPECT_EQ(area0().count, 2);
    EXPECT_EQ(area0().current, 1);
    EXPECT_EQ(tag_at(*manager, 0), 7);
    // Entry 5 and area 7 are both out of range, and such calls must leave the history as it is.
    manager->delete_page_from_history(5, 0);
    manager->delete_page_from_history(0, 7);
    EXPECT_EQ(area0().count, 2);
    expect_no_gaps();
}

TEST_F(PageManager, BackAndForwardSkipThePageItself)
{
    show(1, 1, 0x100);
    show(2, 1, 0x200);
    show(3, 1, 0x300);
    EXPECT_TRUE(manager->is_back_unique_valid(0));
    EXPECT_FALSE(manager->is_next_unique_valid(0));

    manager->set_next_page_back_unique(0);
    manager->go_to_page(0);
    EXPECT_EQ(area0().current, 1);
    manager->current_area_index = 0; // -1 names the current area
    manager->set_next_page_back_unique(-1);
    manager->go_to_page(0);
    EXPECT_EQ(area0().current, 0);
    EXPECT_FALSE(manager->is_back_unique_valid(0));
    EXPECT_TRUE(manager->is_next_unique_valid(0));
    manager->set_next_page_next_unique(0);
    manager->go_to_page(0);
    EXPECT_EQ(area0().current, 1);
    EXPECT_EQ(setups, 6);

    // Going to the current entry reloads it.
    manager->set_next_page_to_history(1, 0);
    EXPECT_TRUE(area0().reload_requested);
    manager->go_to_page(0);
    EXPECT_EQ(setups, 7);
    EXPECT_TRUE(destroyed.empty());
    expect_no_gaps();
}

TEST_F(PageManager, LeavingAnUnstoredPageInTheMiddleLeavesNoGap)
{
    show(1, 1, 0x100);
    show(2, 1, 0x200);
    show(3, 1, 0x300);
    go_back_to(1);
    manager->delete_page_from_history(1, 0); // the current page: not to be stored
    // Leaving is what removes the marked entry: tag 2 is destroyed and tag 3 slides from entry 2
    // to entry 1. The target, entry 0, lies before the gap, so current needs no shift.
    go_back_to(0);
    EXPECT_EQ(destroyed, (std::vector<int>{2}));
    EXPECT_EQ(area0().count, 2);
    EXPECT_EQ(area0().current, 0);
    EXPECT_EQ(tag_at(*manager, 1), 3);
    expect_no_gaps();
    manager->set_next_page_next_unique(0);
    manager->go_to_page(0);
    EXPECT_EQ(tag_at(*manager, area0().current), 3);
}

TEST_F(PageManager, PageDataQueries)
{
    int* data = show(1);
    EXPECT_TRUE(manager->is_page_data_valid(data));
    EXPECT_EQ(manager->get_page_data_from_history(0, 0), data);
    EXPECT_EQ(manager->get_page_data_from_history(1, 0), nullptr);
    EXPECT_EQ(manager->get_page_data_from_history(-1, 0), nullptr);
    EXPECT_EQ(manager->get_page_data_from_history(0, 5), nullptr);
    int* pending = make_data(2);
    // Never shown, so this data is only in area 1's pending page. The validity check has to look
    // there as well as in the histories.
    manager->set_next_page(1, page_setup, destroy_data, pending, nullptr, 1, 0, nullptr);
    EXPECT_TRUE(manager->is_page_data_valid(pending));
    int other = 0;
    EXPECT_FALSE(manager->is_page_data_valid(&other));
}

TEST_F(PageManager, BackgroundsAndHitTests)
{
    WM_SCREEN_OBJECT::update_regions_sz = 0;
    EXPECT_EQ(manager->get_background(64), nullptr);
    EXPECT_EQ(WM_SCREEN_OBJECT::update_regions_sz, 0);
    // Asking for a valid window's background also queues an update region, since the caller may
    // draw into the image; the invalid index above queues none.
    IMAGE* background = manager->get_background(0);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->width, 200);
    EXPECT_EQ(WM_SCREEN_OBJECT::update_regions_sz, 1);

    IMAGE stamp;
    stamp.reset(4, 4);
    stamp.clear(COLOUR_RED, 1);
    manager->set_background(stamp, 10, 10, 1); // window 1 has no size: nothing to draw into
    manager->set_background(stamp, 10, 10, 0);
    // The 4 by 4 stamp at (10, 10) covers 10 to 13 both ways, so (11, 11) lies inside it. The
    // pitch counts pixels here, not bytes.
    EXPECT_EQ(background->pixels[11 * background->pitch + 11], COLOUR_RED);

    // An empty area answers with its container; a widget in the last area wins.
    manager->areas[0].manager.add_object(new PROBE(0, 0, 50, 50), 0);
    EXPECT_EQ(manager->find_object_at_pos(100, 100), &manager->areas[1].manager);
    PROBE* top = new PROBE(10, 10, 5, 5);
    // The point (12, 12) lies in this widget and in the 50 by 50 one of area 0, so the result
    // shows which area is preferred.
    manager->areas[1].manager.add_object(top, 0);
    EXPECT_EQ(manager->find_object_at_pos(12, 12), top);

    INT_S16 x1, y1, x2, y2;
    // The corners are inclusive: a window of 200 by 150 ends at 199 and 149.
    WM_PAGE_MANAGER::get_popup_area(x1, y1, x2, y2);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, 199);
    EXPECT_EQ(y2, 149);
}

TEST_F(PageManager, HistoryReport)
{
    FOLDER folder;
    ASSERT_TRUE(folder.set("$USERPREFS/debug", 1, nullptr, 1));
    const std::string path = std::string(folder.get_location()) + "/VELK Modules.txt";
    // Text left by an earlier run could satisfy the searches below.
    remove(path.c_str());
    show(1, 1, 0xAB);
    show(2, 0, 0xCD);
    const INT_U16 saved = modules_debug_stream.flags;
    modules_debug_stream.flags = DEBUG_WRITE_TO_FILE;
    WM_PAGE_TOOL_MANAGER layout;
    manager->show_history_debug(0, &layout); // knows no page: the unique ids
    // The stream is shared by the whole program, so its flags are put back before the next ASSERT,
    // which would leave the test early if it failed.
    modules_debug_stream.flags = saved;
    std::string text;
    ASSERT_TRUE(velk_test::read_file(path, text));
    EXPECT_NE(text.find("Current Page History\n--------------------\n\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find(" 1 - 0xCD <- Current Page (Don't Store)\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" 0 - 0xAB\n"), std::string::npos) << text;
}

} // namespace
