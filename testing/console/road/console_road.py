"""The administrator's main road through the running tolmira-console, one
function per step, each finding its widgets by accessible role and name
(console_road_test.sh prepares the root, the services, the terminals and
the display). A failed step leaves a screenshot and the widget tree in
WORK and ends the road with its reason."""

import argparse
import os
import sqlite3
import sys
import time

from window import (Program, RoadFailure, await_value, box_text, click, closed, descendants, drag, enabled, press, role,
                    shift_click, text_of, type_into, xdotool)

ROOT_NODE = "Tolmira"
DATABASE_NODE = "Road"
VIEW = "Road View"
GROUP_TYPE = "Group 1"
GROUP = "Road Group"
UNASSIGNED = "Unassigned"
CATEGORY = "Road"
PACKAGE = "ROAD1"
# Registered while the category is listed, and distributed in the same session.
SECOND_PACKAGE = "ROAD2"
WIZARD = "Wizard"
VIEW_WIZARD = "View Wizard"


class Road:
    def __init__(self, options):
        self.options = options
        self.work = options.work
        self.terminals = options.terminals
        self.database = os.path.join(options.root, "data", "tolmira.db")
        self.console = Program("tolmira-console", os.path.join(self.work, "screens"))
        self.main = self.console.window(ROOT_NODE)
        self.selected = ROOT_NODE

    # --- what the steps share -----------------------------------------------

    def query(self, sql, *values):
        with sqlite3.connect(self.database) as connection:
            return connection.execute(sql, values).fetchall()

    def find(self, within, role_name, name, seconds=None):
        if seconds is None:
            return self.console.find(within, role_name, name)
        return self.console.find(within, role_name, name, seconds)

    def trees(self):
        """The scope tree (beside the splitter's handle) and the result list
        (in the result pane's stack), in this order."""
        def both():
            trees = descendants(self.main, "tree")
            scope = [t for t in trees if role(t.parent) == "split pane"]
            results = [t for t in trees if role(t.parent) == "layered pane"]
            return (scope[0], results[0]) if scope and results else None
        return await_value(both, "the scope tree and the result list")

    def scope_item(self, name, seconds=None):
        return self.find(self.trees()[0], "table cell", name, seconds)

    def result_cells(self):
        return [cell.name for cell in descendants(self.trees()[1], "table cell")]

    def result_row(self, name):
        return self.find(self.trees()[1], "table cell", name)

    def select(self, name):
        click(self.scope_item(name))
        self.selected = name

    def expand(self, name):
        self.select(name)
        press("Right")

    def refresh(self):
        """F5 on the selected node, clicked first: with no window manager on
        the display, the keyboard's focus may stay with a window just closed."""
        click(self.scope_item(self.selected))
        press("F5")

    def refresh_until(self, probe, what, seconds):
        """Presses Refresh (F5) until the result pane shows what `probe`
        looks for, giving each refresh a few seconds to show."""
        limit = time.monotonic() + seconds
        while True:
            self.refresh()
            try:
                return await_value(probe, what, 3)
            except RoadFailure:
                if time.monotonic() > limit:
                    raise

    def action(self, command):
        """Chooses a command of the Action menu: the selected node's context
        menu."""
        click(self.find(self.main, "menu item", "Action"))
        click(self.find(self.console.app, "menu item", command))

    def open_action_menu(self):
        click(self.find(self.main, "menu item", "Action"))

    def menu_offers(self, open_menu, verbs, what, screen=None):
        """Fails unless the menu `open_menu` opens offers `verbs` at two
        openings in a row and holds no entry without a name."""
        for opening in (1, 2):
            entries = self.console.menu_entries(open_menu, screen if opening == 2 else None)
            missing = [verb for verb in verbs if verb not in entries]
            if missing or "" in entries:
                raise RoadFailure(f"{what}, opening {opening}, holds {entries}: without {missing}")

    def answer_boxes(self, button="OK"):
        """Answers every message box shown with `button`, each waited for
        until it closes; answers their texts."""
        texts = []
        for box in self.console.message_boxes():
            texts.append(f"{box.name}: {box_text(box)}")
            click(await_value(lambda: next(iter(descendants(box, "push button", button)), None),
                              f"push button \"{button}\""))
            await_value(lambda: closed(box), f"closing of message box \"{box.name}\"")
        return texts

    def press_button(self, window, name):
        button = self.find(window, "push button", name)
        await_value(lambda: enabled(button), f"button \"{name}\" enabled")
        click(button)

    def fill(self, window, label, text):
        type_into(self.find(window, "text", label), text)

    # --- the road -----------------------------------------------------------

    def set_up_database(self):
        """A console without a database opens the database set-up wizard as
        its window first shows and takes the keyboard focus, before anything
        is clicked or expanded, once; it records the fresh database with the
        console user as its first administrator and the terminals' subnet."""
        # The display has no window manager to give the new window the focus.
        xdotool("search", "--sync", "--onlyvisible", "--name", f"^{ROOT_NODE}$", "windowfocus")
        wizard = self.console.window("Database Setup Wizard")
        # Typed at once, with nothing clicked: "Name:" has the keyboard.
        xdotool("type", "--delay", "60", DATABASE_NODE)
        name = self.find(wizard, "text", "Name:")
        await_value(lambda: text_of(name) == DATABASE_NODE, f'"{DATABASE_NODE}" typed into "Name:"')
        self.console.screenshot("setup-wizard")
        self.press_button(wizard, "Next >")
        click(self.find(wizard, "radio button", "SQLite database file"))
        self.fill(wizard, "Database:", self.database)
        self.press_button(wizard, "Next >")
        self.find(wizard, "push button", "Add a New User")
        self.console.screenshot("setup-users")
        self.press_button(wizard, "Next >")
        subnet = self.options.subnet
        self.fill(wizard, "IP Address:", subnet + ".1")
        self.fill(wizard, "Subnet Mask:", "255.255.255.0")
        self.fill(wizard, "Description:", "Road terminals")
        self.press_button(wizard, "Add a New Subnet")
        self.press_button(wizard, "Next >")
        self.press_button(wizard, "Finish")
        self.console.gone("Database Setup Wizard")
        self.scope_item(DATABASE_NODE)
        if any(w.name == "Database Setup Wizard" for w in self.console.windows()):
            raise RoadFailure("a second set-up wizard is shown")
        stored = self.query("SELECT SUBNET FROM SUBNET")
        if stored != [(subnet + ".255",)]:
            raise RoadFailure(f"the subnets stored are {stored}")

    def open_database(self):
        """The new database node opens at once and shows its managers."""
        self.expand(DATABASE_NODE)
        self.scope_item("Client Manager")
        self.console.screenshot("opened")

    def find_clients(self):
        """Find All Clients on the Client Manager: both terminals come, with
        their names."""
        self.select("Client Manager")
        self.action("Find All Clients")
        options = self.console.window("Client Discovery Options")
        click(self.find(options, "radio button", "Subnets"))
        self.press_button(options, "Select All")
        self.console.screenshot("discovery-options")
        self.press_button(options, "OK")
        self.console.gone("Client Discovery Options")

        def both_shown():
            self.console.no_message_box()
            cells = self.result_cells()
            return all(terminal in cells for terminal in self.terminals)
        self.refresh_until(both_shown, "discovered terminals in the Client Manager", 180)
        self.console.screenshot("clients-found")

    def view_name_goes_into_the_wizard(self):
        """A name typed in New Client Manager View before "View Wizard..." is
        the name the wizard's name page starts with."""
        self.select("Client Manager")
        click(self.find(self.main, "push button", "Create a new Client Manager view"))
        dialog = self.console.window("New Client Manager View")
        self.fill(dialog, "Name:", VIEW)
        self.press_button(dialog, "View Wizard...")
        self.console.gone("New Client Manager View")
        wizard = self.console.window(VIEW_WIZARD)
        # "Create a New View", then the view's type (the administrator's page).
        self.press_button(wizard, "Next >")
        self.find(wizard, "check box", "Public View")
        self.press_button(wizard, "Next >")
        name = self.find(wizard, "text", "Name:")
        self.console.screenshot("view-wizard-name")
        if text_of(name) != VIEW:
            raise RoadFailure(f"the wizard's name page holds \"{text_of(name)}\"")
        self.press_button(wizard, "Cancel")
        self.console.gone(VIEW_WIZARD)

    def make_view(self):
        """A view of the Client Manager whose first level is a group type,
        made from the toolbar: groups are made on a view's levels."""
        self.select("Client Manager")
        click(self.find(self.main, "push button", "Create a new Client Manager view"))
        dialog = self.console.window("New Client Manager View")
        self.fill(dialog, "Name:", VIEW)
        level1 = descendants(dialog, "combo box")[0]
        click(level1)
        click(self.find(self.console.app, "list item", GROUP_TYPE))
        await_value(lambda: level1.name == GROUP_TYPE, f"level 1 \"{GROUP_TYPE}\"")
        self.console.screenshot("view")
        self.press_button(dialog, "OK")
        self.console.gone("New Client Manager View")

    def make_group(self):
        """A new client group under the Client Manager."""
        self.select("Client Manager")
        self.action("Group...")
        dialog = self.console.window("Client Group")
        self.fill(dialog, "Name:", GROUP)
        self.press_button(dialog, "OK")
        self.console.gone("Client Group")
        self.scope_item(GROUP)

    def drag_clients_into_group(self):
        """Both terminals, selected among the view's unassigned clients,
        dragged onto the group."""
        self.select(UNASSIGNED)
        # Each row is looked up when it is used: a click makes the list anew.
        first, last = self.terminals[0], self.terminals[-1]
        click(self.result_row(first))
        shift_click(self.result_row(last))
        drag(self.result_row(first), self.scope_item(GROUP))
        for text in self.answer_boxes("Yes"):
            print(f"road: the drop asked {text}")
        self.select(GROUP)

        self.refresh_until(lambda: all(terminal in self.result_cells() for terminal in self.terminals),
                           "the clients in the group", 60)
        self.console.screenshot("group")

    def preference_set_without_typing(self):
        """Edit Preference checks at OK a value set without typing (through
        the accessibility interface): "abc" is refused with a message and
        nothing is stored."""
        before = self.query("SELECT AUTOREFRESH FROM PARAMTR")
        self.expand("Configuration Manager")
        self.select("Preferences")
        click(self.result_row("Auto Refresh Timeout"), count=2)
        dialog = self.console.window("Edit Preference")
        self.fill(dialog, "Value:", "abc")
        click(self.find(dialog, "push button", "OK"))
        refused = await_value(self.console.message_boxes, "refusal of \"abc\"")
        self.console.screenshot("preference-refused")
        text = box_text(refused[0])
        if "Please enter a number between" not in text:
            raise RoadFailure(f"\"abc\" brought \"{text}\"")
        self.answer_boxes()
        self.press_button(dialog, "Cancel")
        self.console.gone("Edit Preference")
        if self.query("SELECT AUTOREFRESH FROM PARAMTR") != before:
            raise RoadFailure("\"abc\" was stored")

    def menus_offer_the_verbs(self):
        """A client's context menu and the Action menu offer Delete, Refresh
        and Properties, and the Client Manager's menus Refresh, at every
        opening."""
        self.select("Client Manager")
        terminal = self.terminals[0]
        client_verbs = ("Delete", "Refresh", "Properties")
        self.menu_offers(lambda: click(self.result_row(terminal), button=3), client_verbs,
                         "a client's context menu", "client-menu")
        click(self.result_row(terminal))
        self.menu_offers(self.open_action_menu, client_verbs, "the Action menu of a client", "client-action-menu")
        manager = "Client Manager"
        self.menu_offers(lambda: click(self.scope_item(manager), button=3), ("Refresh",),
                         "the Client Manager's context menu", "manager-menu")
        click(self.scope_item(manager))
        self.menu_offers(self.open_action_menu, ("Refresh",), "the Client Manager's Action menu")

    def alt_enter_opens_the_sheet(self):
        """Alt+Enter on a client opens its property sheet, as the menu's
        Properties does."""
        self.select("Client Manager")
        terminal = self.terminals[0]
        click(self.result_row(terminal))
        press("alt+Return")
        sheet = self.console.window(f"{terminal} Properties")
        self.console.screenshot("client-sheet")
        self.press_button(sheet, "Cancel")
        self.console.gone(f"{terminal} Properties")

    def register(self, package_file, screen):
        """The package wizard copies the package file into the MASTER
        repository and registers it under its category."""
        self.select("Software Manager")
        self.action("Software Package...")
        wizard = self.console.window(WIZARD)
        self.fill(wizard, "Package file:", package_file)
        self.press_button(wizard, "Next >")
        self.console.screenshot(f"{screen}-name")
        self.press_button(wizard, "Next >")
        self.press_button(wizard, "Create")
        self.find(wizard, "label", "Done", seconds=120)
        self.console.screenshot(f"{screen}-done")
        self.press_button(wizard, "Exit")
        self.console.gone(WIZARD)
        self.scope_item(CATEGORY)

    def distribute_to_the_group(self, package, screen):
        """The distribution wizard books the package for every client of the
        group, at once; a message box on the way ends the road with its
        text."""
        self.select("Update Manager")
        self.action("Update...")
        wizard = self.console.window(WIZARD)
        click(self.find(wizard, "table cell", CATEGORY))
        self.console.screenshot(f"{screen}-categories")
        self.press_button(wizard, "Next >")
        click(self.find(wizard, "table cell", package))
        self.console.screenshot(f"{screen}-packages")
        self.press_button(wizard, "Next >")
        click(self.find(wizard, "table cell", "Client Manager"))
        press("Right")
        click(self.find(wizard, "table cell", GROUP))
        self.console.screenshot(f"{screen}-groups")
        self.press_button(wizard, "Next >")
        self.press_button(wizard, "Select All")
        self.console.screenshot(f"{screen}-clients")
        self.press_button(wizard, "Next >")
        self.console.screenshot(f"{screen}-when")
        self.press_button(wizard, "Next >")
        self.press_button(wizard, "Create")
        self.press_button(wizard, "Finish")
        self.console.gone(WIZARD)

    def run_on_the_agents(self, package):
        """The services run the package's script on both terminals: its name
        comes into the terminal's road.ini."""
        for terminal in self.terminals:
            ini = os.path.join(self.work, terminal, "road.ini")
            await_value(lambda: package in open(ini, encoding="latin-1").read(),
                        f"the line of {package} on {terminal}", seconds=180)

    def booked(self, package, screen):
        """After Refresh the Update Manager lists the package's update no
        more: it is booked as each terminal's package."""
        self.select("Update Manager")
        self.refresh_until(lambda: package not in self.result_cells() and not self.query("SELECT 1 FROM PENDING"),
                           "the update gone from the Update Manager", 120)
        booked = self.query("SELECT CLMACADD FROM CLSWPKGS WHERE SWPKGNAM = ?", package)
        if len(booked) != len(self.terminals):
            raise RoadFailure(f"{package} is booked for {booked}")
        self.console.screenshot(screen)

    def register_package(self):
        """The package wizard registers the first package, in a category of
        its own that it makes."""
        self.register(self.options.package, "package")

    def distribute(self):
        """The distribution wizard books the package for every client of the
        group, at once."""
        self.distribute_to_the_group(PACKAGE, "distribution")

    def agents_run_the_package(self):
        """The services run the package's script on both terminals."""
        self.run_on_the_agents(PACKAGE)

    def update_booked(self):
        """The update is booked as each terminal's package."""
        self.booked(PACKAGE, "booked")

    def list_the_category_in_the_wizard(self):
        """The distribution wizard lists the category's packages, and is
        cancelled there: the category is now listed in the console."""
        self.select(GROUP)
        self.select("Update Manager")
        self.action("Update...")
        wizard = self.console.window(WIZARD)
        click(self.find(wizard, "table cell", CATEGORY))
        self.press_button(wizard, "Next >")
        self.find(wizard, "table cell", PACKAGE)
        self.console.screenshot("listed-packages")
        self.press_button(wizard, "Cancel")
        self.console.gone(WIZARD)

    def register_into_the_listed_category(self):
        """The package wizard registers a second package into the category
        the console lists already."""
        self.register(self.options.second_package, "second-package")

    def distribute_the_package_of_this_session(self):
        """The package registered in this session is distributed to the
        group: its group page moves on to the clients."""
        self.distribute_to_the_group(SECOND_PACKAGE, "second-distribution")

    def agents_run_the_second_package(self):
        """The services run the second package's script on both terminals."""
        self.run_on_the_agents(SECOND_PACKAGE)

    def second_update_booked(self):
        """The second update is booked as each terminal's package."""
        self.booked(SECOND_PACKAGE, "second-booked")

    def run(self):
        steps = [self.set_up_database, self.open_database, self.preference_set_without_typing,
                 self.view_name_goes_into_the_wizard, self.find_clients, self.menus_offer_the_verbs,
                 self.alt_enter_opens_the_sheet, self.make_view, self.make_group, self.drag_clients_into_group,
                 self.register_package, self.distribute, self.agents_run_the_package, self.update_booked,
                 self.list_the_category_in_the_wizard, self.register_into_the_listed_category,
                 self.distribute_the_package_of_this_session, self.agents_run_the_second_package,
                 self.second_update_booked]
        for step in steps:
            print(f"road: {step.__name__}", flush=True)
            try:
                step()
            except Exception as failure:
                self.console.screenshot(f"failed-{step.__name__}")
                self.console.dump(os.path.join(self.work, "widgets.txt"))
                print(f"road: {step.__name__} failed: {type(failure).__name__}: {failure}", file=sys.stderr)
                print(f"road: screens and widget tree in {self.work}", file=sys.stderr)
                return 1
        print("road: passed")
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--subnet", required=True)
    parser.add_argument("--package", required=True)
    parser.add_argument("--second-package", required=True)
    parser.add_argument("--terminals", nargs="+", required=True)
    return Road(parser.parse_args()).run()


if __name__ == "__main__":
    sys.exit(main())
