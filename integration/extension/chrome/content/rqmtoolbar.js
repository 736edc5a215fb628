// Enter searches the web in the selected category, Shift+Enter the desktop.
var rqmToolbar = {
  onKey: function (event) {
    if (event.keyCode != 13) {
      return;
    }
    var query = document.getElementById("rqmtoolbar-query").value;
    if (event.shiftKey) {
      this.searchDesktop("files", query);
    } else {
      loadURI("https://search.example.org/?query=" + encodeURIComponent(query));
    }
  },
  searchDesktop: function (category, query) {
    // The program's path is the default value of its automation class's LocalServer32 key.
  }
};
